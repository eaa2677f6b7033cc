// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The proxy setting of zevo.ini: [net] proxy= a proxy address ("http://host:port",
// "socks5h://user:password@host:port") or "none" for a direct connection; left out, the
// environment's proxy variables hold.

#include "core/ini_file.h"

namespace zevo {

// Makes the setting, if any, the program's proxy (see SetProgramProxy).
void ApplyProxySetting(const IniFile& settings);

} // namespace zevo
