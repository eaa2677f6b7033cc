// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The rows of a search as the window lists them (number, song, singer, album, rid), in
// three forms: an aligned table for a terminal, tab-separated lines for a pipe, and one
// JSON object per line.

#include <ostream>
#include <vector>

#include "core/song_list_store.h"

namespace zevo::cli {

enum class ListingFormat { Table, TabSeparated, Json };

// A table cell shows at most this many columns; a longer text is cut with "…".
inline constexpr int kTableCellColumns = 40;

// Writes all rows of the list to `out` in the form asked for, line by line, each ending in
// "\n". Texts are UTF-8; the table and the tab-separated lines escape control characters
// (TerminalSafe), JSON escapes them its own way. Only the table cuts long texts.
void WriteSongListing(const std::vector<SongListStore::Row>& rows, ListingFormat format,
                      std::ostream& out);

} // namespace zevo::cli
