// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/app_context.h"
#include "core/ini_file.h"

namespace zevo {

// The service hosts from section "hosts" (keys "player" and "convert") of the settings,
// each falling back to its default. The program never writes that section.
ServiceHosts LoadServiceHosts(const IniFile& settings);

} // namespace zevo
