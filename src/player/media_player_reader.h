// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the preview's player reads a song from the network: whole, on a worker, through the
// program's own HTTP transfer (its proxy and TLS rules), before it plays it from memory.
// The player then never hands an address to the media framework's own network sources.

#include <atomic>
#include <functional>

#include "text/text_types.h"

namespace zevo {

// Writes the body of one GET of `address` (http or https) into `fd` as it arrives, on the
// calling thread; true when the whole body of a successful answer arrived. Gives up when
// nothing arrives for `stallMs`, and within about a second once `cancelled` reads true.
using MediaReader = std::function<bool(const Text& address, int fd, long stallMs,
                                       const std::atomic<bool>& cancelled)>;

// No preview comes near this size (the service's are whole songs of 3 to 5 MB); a body
// past it is no song, and is not held in memory.
inline constexpr long long kMaxPreviewBytes = 64LL << 20;

// A song not read whole after this long fails its open, however its bytes trickle: five
// minutes hold a 4 MB song arriving no faster than a 128 kbit/s song plays.
inline constexpr long kMaxPreviewReadSeconds = 300;

// MediaReader over the program's HTTP download, within kMaxPreviewReadSeconds.
bool ReadMediaOverHttp(const Text& address, int fd, long stallMs,
                       const std::atomic<bool>& cancelled);
// As ReadMediaOverHttp, given up after `totalSeconds`.
bool ReadMediaOverHttpWithin(long totalSeconds, const Text& address, int fd, long stallMs,
                             const std::atomic<bool>& cancelled);

} // namespace zevo
