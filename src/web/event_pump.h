// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The page fetchers let pending window events of the calling thread be processed at fixed
// points, through the pump their caller hands them: only the caller knows whether its thread
// has a window loop. An empty pump does nothing.

#include <functional>

namespace zevo {

using EventPump = std::function<void()>;

inline void PumpEvents(const EventPump& pump)
{
    if (pump)
        pump();
}

} // namespace zevo
