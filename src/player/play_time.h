// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include "text/text_types.h"

namespace zevo {

// Minutes and seconds without zero padding: 65 -> "1:5", 600 -> "10:0", 0 -> "0:0".
// Minutes round down, so the seconds part is always 0 to 59.
Text FormatPlayTime(std::int32_t seconds);

} // namespace zevo
