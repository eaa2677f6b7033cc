#pragma once

// The rows of a search as the window lists them (number, song, singer, album, rid), in
// three forms: an aligned table for a terminal, tab-separated lines for a pipe, and one
// JSON object per line.

#include <string>
#include <vector>

#include "core/song_list_store.h"

namespace zevo::cli {

enum class ListingFormat { Table, TabSeparated, Json };

// All rows of the list in the form asked for, each line ending in "\n". Texts are UTF-8;
// the table and the tab-separated lines escape control characters (TerminalSafe), JSON
// escapes them its own way.
std::string FormatSongListing(const std::vector<SongListStore::Row>& rows, ListingFormat format);

} // namespace zevo::cli
