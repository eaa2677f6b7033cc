// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/app_context.h"

namespace zevo {

// Left click in the list: starts ResolveSongAddress on a new worker and returns at once.
void StartAddressResolution(AppContext& context);
// Fills the selected row's mp3, picture and aac addresses. Runs on a worker.
void ResolveSongAddress(AppContext& context);
// Fills row `row`'s addresses as ResolveSongAddress does; what it wrote into the status
// column: the mp3 address (for high quality, the link-conversion host's answer as it came)
// or "获取失败".
Text ResolveRowAddress(AppContext& context, const RowRef& row);

} // namespace zevo
