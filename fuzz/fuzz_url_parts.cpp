// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_input.h"
#include "web/fetch_page_inet.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Text url = fuzz::AsText(std::string(reinterpret_cast<const char*>(data), size));
    UrlHost(url);
    UrlHost(url, true);
    UrlPort(url);
    UrlPath(url);
    TextAfterColon(url);
    return 0;
}
