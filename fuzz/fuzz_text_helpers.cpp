// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_input.h"
#include "text/text_helpers.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = fuzz::SplitInput(data, size, 4);
    const Text text = fuzz::AsText(parts[0]);
    const Text left = fuzz::AsText(parts[1]);
    const Text right = fuzz::AsText(parts[2]);
    const int start = parts[3].empty() ? 1 : static_cast<signed char>(parts[3][0]);

    ExtractBetween(text, left, right);
    ExtractBetween(text, left, right, start, true);
    ReplaceMany(text, std::nullopt, std::nullopt, false, {left, right}, {right, left});
    ReplaceMany(text, 1, start, true, {left, right});
    for (int flags = 0; flags < 4; ++flags)
        UrlEncode(text, flags & 1, flags & 2);
    Utf8ToAnsi(text);
    AnsiToUtf8(text);
    WideToCodePage(parts[1] + parts[2], 65001);
    WideToCodePage(parts[1], 936);
    CodePageToWide(text, 936);
    FindText(text, left, start, true);
    return 0;
}
