// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ini_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zevo::IniFile settings(std::string(reinterpret_cast<const char*>(data), size));
    settings.Value("a", "a", "default");
    settings.Value("hosts", "player", "");
    settings.Path("a", "a", zevo::FilePath("default"));
    return 0;
}
