// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/song_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/terminal_text.h"
#include "text/codepage.h"

namespace zevo::cli {
namespace {

// The listed columns, in the window's order, with the window's header titles.
constexpr std::array kListedColumns{kColumnNumber, kColumnName, kColumnSinger, kColumnAlbum,
                                    kColumnRid};
// Matched to kListedColumns by index, as is kJsonKeys; Cells is sized from kListedColumns, so all
// three arrays must keep the same length and order.
constexpr std::array kHeaders{"id", "歌曲名称", "歌手", "专辑", "rid"};
constexpr std::array kJsonKeys{"number", "song", "singer", "album", "rid"};

using Cells = std::array<std::string, kListedColumns.size()>;

// Each listed cell at full length, converted to UTF-8 with control characters escaped; used for
// the tab-separated lines, which are never cut.
Cells ShownCells(const SongListStore::Row& row)
{
    Cells cells;
    for (size_t i = 0; i < kListedColumns.size(); ++i)
        cells[i] = ShownText(row[static_cast<size_t>(kListedColumns[i])]);
    return cells;
}

// The cells as the table shows them: each within kTableCellColumns.
Cells TableCells(const SongListStore::Row& row)
{
    Cells cells;
    for (size_t i = 0; i < kListedColumns.size(); ++i)
        cells[i] = ShownTextWithin(row[static_cast<size_t>(kListedColumns[i])], kTableCellColumns);
    return cells;
}

// With widths, every cell but the last is padded to its column and cells are joined by two spaces;
// the last stays unpadded so lines carry no trailing blanks. Without widths, cells are joined by
// tabs and not padded.
std::string JoinLine(const Cells& cells, const std::array<int, kListedColumns.size()>* widths)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        const bool last = i + 1 == cells.size();
        line += widths && !last ? PadToWidth(cells[i], (*widths)[i]) : cells[i];
        if (!last)
            line += widths ? "  " : "\t";
    }
    return line + "\n";
}

void WriteTable(const std::vector<SongListStore::Row>& rows, std::ostream& out)
{
    Cells header;
    for (size_t i = 0; i < kHeaders.size(); ++i)
        header[i] = kHeaders[i];
    // Cut cells are small, so all of them can be held to measure the columns.
    std::vector<Cells> lines{header};
    for (const SongListStore::Row& row : rows)
        lines.push_back(TableCells(row));
    // Each width is the widest cell of its column in display columns, where a CJK character counts
    // two; for example, a title of four such characters measures 8.
    std::array<int, kListedColumns.size()> widths{};
    for (const Cells& cells : lines)
        for (size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    for (const Cells& cells : lines)
        out << JoinLine(cells, &widths);
}

std::string JsonLine(const SongListStore::Row& row)
{
    nlohmann::ordered_json object;
    for (size_t i = 0; i < kListedColumns.size(); ++i) {
        const std::string value = GbkToUtf8(row[static_cast<size_t>(kListedColumns[i])]);
        // The number is written as a JSON integer; atoi turns a cell with no leading digits into
        // 0.
        if (kListedColumns[i] == kColumnNumber)
            object[kJsonKeys[i]] = std::atoi(value.c_str());
        else
            object[kJsonKeys[i]] = value;
    }
    // Whatever bytes the conversion let through, the output stays valid UTF-8.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

void WriteSongListing(const std::vector<SongListStore::Row>& rows, ListingFormat format,
                      std::ostream& out)
{
    // Only the table has to hold every row before writing, to align its columns; the other two
    // forms are written one row at a time.
    if (format == ListingFormat::Table) {
        WriteTable(rows, out);
        return;
    }
    for (const SongListStore::Row& row : rows)
        out << (format == ListingFormat::Json ? JsonLine(row) : JoinLine(ShownCells(row), nullptr));
}

} // namespace zevo::cli
