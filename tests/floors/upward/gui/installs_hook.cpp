// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A higher floor installs the lower floor's hook: the floor check must catch it.

#include "web/window_hook.h"

namespace zevo {

void InstallPump()
{
    SetWindowPump([] {});
}

} // namespace zevo
