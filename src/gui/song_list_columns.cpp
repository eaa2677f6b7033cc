// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/song_list_columns.h"

#include <array>

#include "core/song_list.h"

namespace zevo {
namespace {

struct ColumnSpec {
    int column; // in the store
    const char* title; // UTF-8
    int width;
};

// Column 5's title holds four spaces before "标准" and three before "高品": the quality
// radio buttons sit over the header next to those two words.
constexpr std::array<ColumnSpec, kShownColumns> kColumns{{
    {kColumnNumber, "id", 35},
    {kColumnName, "歌曲名称", 150},
    {kColumnSinger, "歌手", 100},
    {kColumnAlbum, "专辑", 150},
    {kColumnMp3OrStatus, "音质选择    标准   高品", 170},
}};

bool ValidShown(int shown)
{
    return shown >= 0 && shown < kShownColumns;
}

} // namespace

int StoreColumn(int shown)
{
    return ValidShown(shown) ? kColumns[static_cast<size_t>(shown)].column : -1;
}

int ShownColumn(int column)
{
    for (int shown = 0; shown < kShownColumns; ++shown)
        if (kColumns[static_cast<size_t>(shown)].column == column)
            return shown;
    return -1;
}

QString ColumnTitle(int shown)
{
    return ValidShown(shown) ? QString::fromUtf8(kColumns[static_cast<size_t>(shown)].title)
                             : QString();
}

int ColumnWidth(int shown)
{
    return ValidShown(shown) ? kColumns[static_cast<size_t>(shown)].width : 0;
}

} // namespace zevo
