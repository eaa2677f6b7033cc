// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_input.h"
#include "web/page_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevo::DecodePageText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
