// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/media_player_reader.h"

#include <algorithm>

#include "web/http_download.h"

namespace zevo {

bool ReadMediaOverHttp(const Text& address, int fd, long stallMs,
                       const std::atomic<bool>& cancelled)
{
    return ReadMediaOverHttpWithin(kMaxPreviewReadSeconds, address, fd, stallMs, cancelled);
}

bool ReadMediaOverHttpWithin(long totalSeconds, const Text& address, int fd, long stallMs,
                             const std::atomic<bool>& cancelled)
{
    DownloadLimits limits;
    limits.connectSeconds = std::max(1L, (stallMs + 999) / 1000);
    limits.stallSeconds = limits.connectSeconds;
    limits.totalSeconds = totalSeconds;
    limits.maxBytes = kMaxPreviewBytes;
    limits.cancelled = &cancelled;
    return DownloadIntoFile(address, fd, {}, limits).complete;
}

} // namespace zevo
