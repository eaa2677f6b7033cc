#include "gui/song_list_columns.h"

#include <array>

#include "core/song_list.h"

namespace zevo {
namespace {

struct ColumnSpec {
    const char* title;  // UTF-8
    int width;
};

// Column 5's title holds four spaces before "标准" and three before "高品": the quality
// radio buttons sit over the header next to those two words.
constexpr std::array<ColumnSpec, kSongColumns> kColumns{{
    {"id", 35},
    {"歌曲名称", 150},
    {"歌手", 100},
    {"专辑", 150},
    {"rid", 0},
    {"音质选择    标准   高品", 170},
    {"artist_pic", 0},
    {"aac", 0},
}};

} // namespace

QString ColumnTitle(int column)
{
    if (column < 0 || column >= kSongColumns)
        return {};
    return QString::fromUtf8(kColumns[static_cast<size_t>(column)].title);
}

int ColumnWidth(int column)
{
    if (column < 0 || column >= kSongColumns)
        return 0;
    return kColumns[static_cast<size_t>(column)].width;
}

} // namespace zevo
