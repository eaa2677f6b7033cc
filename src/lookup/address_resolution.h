// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/app_context.h"
#include "os/job_threads.h"

namespace zevo {

// Left click in the list: the row selected now, as the user clicked it, is resolved
// (ResolveRowAddress) on a job of `jobs`, whatever the selection or the list becomes before
// the job runs; returns at once. On the thread of the click. A job that cannot start fails
// the row ("获取失败").
void StartAddressResolution(AppContext& context, JobThreads& jobs);
// Fills the mp3, picture and aac addresses of the row selected now, on the caller's thread.
void ResolveSongAddress(AppContext& context);
// Fills row `row`'s addresses as ResolveSongAddress does; what it wrote into the status
// column: the mp3 address (for high quality, the link-conversion host's answer as it came)
// or "获取失败".
Text ResolveRowAddress(AppContext& context, const RowRef& row);

} // namespace zevo
