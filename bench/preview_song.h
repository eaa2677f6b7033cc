// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The song the preview benchmarks serve: the test tone repeated to 4 MB, as large as the
// service's previews, which are whole songs of 3 to 5 MB. ADTS frames stand alone, so the
// copies play on as one song.

#include <fstream>
#include <sstream>
#include <string>

namespace zevo::bench {

inline std::string PreviewSong()
{
    std::ifstream file(ZEVO_BENCH_TONE, std::ios::binary);
    std::ostringstream tone;
    tone << file.rdbuf();
    std::string song;
    while (song.size() < 4'000'000)
        song += tone.str();
    return song;
}

} // namespace zevo::bench
