// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings_switch.h"

#include "text/ascii_case.h"

namespace zevo {

bool ReadSettingsSwitch(const IniFile& settings, const Text& section, const Text& key)
{
    const Text value = LowerAsciiLetters(settings.Value(section, key, "1"));
    return value != "0" && value != "false" && value != "no" && value != "off";
}

} // namespace zevo
