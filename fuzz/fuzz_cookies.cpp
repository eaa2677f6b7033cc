// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_input.h"
#include "web/cookies.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = fuzz::SplitInput(data, size, 3);
    Text jar = fuzz::AsText(parts[0]);
    Text fresh = fuzz::AsText(parts[1]);
    Text headers = fuzz::AsText(parts[2]);
    CollectResponseCookies(headers);
    MergeCookies(jar, fresh);
    RemoveDuplicateItems(fuzz::AsText(parts[0]), "; ");
    TrimSpaces(fuzz::AsText(parts[1]));
    const TextList list = SplitText(fuzz::AsText(parts[2]), ";");
    HasCookieName(list, fuzz::AsText(parts[0]));
    FindListItem(list, fuzz::AsText(parts[1]));
    return 0;
}
