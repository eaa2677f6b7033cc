// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The address parts that resolution takes from a song-information document.
#include "fuzz_input.h"
#include "text/text_helpers.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Text document = fuzz::AsText(std::string(reinterpret_cast<const char*>(data), size));
    static const char* const kMarkers[][2] = {
        {"mp3dl>", "</mp3dl"},
        {"mp3path>", "</mp3path"},
        {"aacdl>", "</aacdl"},
        {"aacpath>", "</aacpath"},
        {"artist_pic240>", "</artist_pic240"},
    };
    for (const auto& pair : kMarkers)
        ExtractBetween(document, pair[0], pair[1]);
    return 0;
}
