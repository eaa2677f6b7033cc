// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the preview's player reads a song from the network: whole, on a job of the program's,
// through the program's own HTTP transfer (its proxy and TLS rules), before it plays it from
// memory. The player then never hands an address to the media framework's own network
// sources. The reader is made by the program and handed to the media player module, so the
// module starts no thread of its own.

#include <functional>
#include <memory>

#include "text/text_types.h"

namespace zevo {

// No preview comes near this size (the service's are whole songs of 3 to 5 MB); a body
// past it is no song, and is not held in memory.
inline constexpr long long kMaxPreviewBytes = 64LL << 20;

// A song not read whole after this long fails its open, however its bytes trickle: five
// minutes hold a 4 MB song arriving no faster than a 128 kbit/s song plays.
inline constexpr long kMaxPreviewReadSeconds = 300;

class MediaReader {
public:
    using Ended = std::function<void(bool whole)>;

    virtual ~MediaReader() = default;
    // Starts writing the body of one GET of `address` (http or https) into `fd` as it
    // arrives, off the GUI thread (the read works on a copy of `fd`). `ended` comes on the
    // GUI thread, true when the whole body of a successful answer arrived. The read gives up
    // when nothing arrives for `stallMs`. False when it could not start: `ended` never comes.
    virtual bool StartRead(const Text& address, int fd, long stallMs, Ended ended) = 0;
    // Cancels the reads started so far: their transfers end within about a second, and their
    // `ended` never comes.
    virtual void CancelReads() = 0;
};

// A MediaReader over the program's HTTP download, each read given up after `totalSeconds`.
// Its reads are jobs that it owns: it cancels and joins them when it goes.
std::unique_ptr<MediaReader> MakeHttpMediaReader(long totalSeconds = kMaxPreviewReadSeconds);

// One read as a job runs it, on the calling thread: true when the whole body arrived within
// `totalSeconds`, with no pause longer than `stallMs`; ends within about a second once the
// job is cancelled.
bool ReadMediaOverHttpWithin(long totalSeconds, const Text& address, int fd, long stallMs);

} // namespace zevo
