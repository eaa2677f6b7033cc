// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a streamed download reports while it runs and when it ends.

#include <functional>

namespace zevo {

// How a streamed download ended. `complete` only for a 2xx status, a non-empty body, the
// whole length the server announced and, for a 206, a range that is the whole resource;
// `written` when the file could be created.
struct DownloadOutcome {
    bool written = false;
    bool complete = false;
    long status = 0;
    long long bytes = 0;
};
using DownloadProgress = std::function<void(long long received, long long total)>;

} // namespace zevo
