// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A lower floor's process-wide callback, through which it would call up unseen.

#include <functional>

namespace zevo {

using WindowPump = std::function<void()>;
void SetWindowPump(WindowPump pump);

} // namespace zevo
