// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// An on/off setting of zevo.ini that the program reads but never writes: on unless the
// user wrote 0, off, false or no (in any letter case).

#include "core/ini_file.h"

namespace zevo {

bool ReadSettingsSwitch(const IniFile& settings, const Text& section, const Text& key);

} // namespace zevo
