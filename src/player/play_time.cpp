// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/play_time.h"

#include <string>

namespace zevo {

Text FormatPlayTime(std::int32_t seconds)
{
    // 64-bit, so that the extremes of the range cannot overflow.
    const std::int64_t total = seconds;
    std::int64_t minutes = total / 60;
    if (total % 60 < 0)
        --minutes;
    const std::int64_t rest = total - minutes * 60;
    return std::to_string(minutes) + ":" + std::to_string(rest);
}

} // namespace zevo
