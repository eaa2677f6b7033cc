// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_input.h"
#include "text/regex_object.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Text subject = fuzz::AsText(std::string(reinterpret_cast<const char*>(data), size));

    RegexObject songs;
    songs.Create("rid':'(.*?)','songName':'(.*?)','album':'(.*?)','(.*?)artist':'(.*?)'", subject,
                 false, false, true, true);
    const int n = songs.MatchCount();
    for (int i = 0; i <= n + 1; ++i) {
        int position = 0;
        songs.MatchText(i, &position);
        for (int g = 0; g <= 6; ++g)
            songs.SubmatchText(i, g, &position);
    }
    songs.Replace("$1");

    RegexObject charset;
    charset.Create("<meta.+?charset=[^\\w]?([-\\w]+)", subject.substr(0, 1024));
    charset.SubmatchText(1, 1);
    charset.SubmatchCount();
    return 0;
}
