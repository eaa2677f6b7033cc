// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Search answers as the service might send them, through conversion, matching and clean-up.
#include "core/song_list_store.h"
#include "fuzz_input.h"
#include "lookup/song_search.h"
#include "null_messages.h"
#include "text/text_helpers.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list is filled without threads, files or HTTP: the system services stay unused.
    static LocalSystem system;
    static fuzz::NullMessages messages;
    static SongListStore songs;
    static SaveFolder saveFolder{FindSettingsLocation(system)};
    static AppContext context{
        system, messages, songs, saveFolder, {}, [] { return true; }, [] { return Text(); }};

    const Text answer = fuzz::AsText(std::string(reinterpret_cast<const char*>(data), size));
    FillSongList(context, Utf8ToAnsi(answer));
    for (int row = 0; row < songs.RowCount(); ++row)
        for (int column = 0; column < kSongColumns; ++column)
            songs.GetCell(row, column);
    return 0;
}
