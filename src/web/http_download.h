// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A GET streamed into a file as it arrives, so memory stays flat whatever the size.

#include <atomic>
#include <optional>
#include <string>

#include "text/text_types.h"
#include "web/download_outcome.h"

namespace zevo {

// No song comes near this size; a body that goes past it is no song (a server that never
// stops sending), and is given up before it fills the disk.
inline constexpr long long kMaxSongBytes = 1LL << 30;

// How a song's transfer carries on when its connection breaks (a reset, a close before the
// announced length) or brings no byte for `stallMs`: it reconnects and asks for the rest
// ("Range: bytes=N-", with If-Range when the first answer named a validator). A 206 that
// continues at N with the same total is appended; a 200 starts the file again from its
// start; any other answer ends the download. The first reconnect goes at once, the next
// after `firstWaitMs`, each later one after twice the wait before, at most `maxWaitMs`.
// Given up after `maxReconnects` reconnects in a row that brought no byte, or once no byte
// has arrived for `quietMs`.
struct ReconnectRules {
    int maxReconnects = 6;
    long stallMs = 15000;
    long firstWaitMs = 5000;
    long maxWaitMs = 60000;
    long quietMs = 300000;
};

// How long a download may wait and how much it may take; a wait left unset is the HTTP
// exchange's own. No limit on the time of the whole transfer: a large file on a slow line
// may take as long as it needs while data arrives.
struct DownloadLimits {
    std::optional<long> connectSeconds;
    // The transfer is given up when no byte arrives for this long.
    std::optional<long> stallSeconds;
    // The transfer is given up once it has taken this long, however its bytes trickle.
    std::optional<long> totalSeconds = std::nullopt;
    // The transfer is given up once the body passes this many bytes.
    long long maxBytes = kMaxSongBytes;
    // Set: the transfer ends within about a second once it reads true, also while it
    // waits to reconnect.
    const std::atomic<bool>* cancelled = nullptr;
    // Set: a broken or silent connection is reconnected as these rules say (its stall time
    // then stands for `stallSeconds`); unset: one connection, and a break ends the transfer.
    std::optional<ReconnectRules> reconnect = std::nullopt;
    ReconnectNotice onReconnect = {};
};

// The limits of a song's download: the exchange's waits, and reconnects as ReconnectRules
// says.
DownloadLimits SongDownloadLimits();

// Writes the body of one GET of `address` into `fd` (an empty file the caller owns), from
// its current position on (a restart from zero cuts it back there). Redirects are followed, http and https only, never from https
// down to http. Only a body as served counts: one with a Content-Encoding (compressed)
// fails. `caFile`, when given, replaces the system's trust anchors (PEM). `written` is true.
DownloadOutcome DownloadIntoFile(const Text& address, int fd, const DownloadProgress& progress,
                                 const DownloadLimits& limits = {}, const std::string& caFile = {});

// As DownloadIntoFile, into a new file `fileName` (a file-system name): it is created
// exclusively, so an existing file is never opened (`written` false), and removed again
// unless the transfer is complete.
DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress);
DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress, const DownloadLimits& limits,
                             const std::string& caFile = {});

} // namespace zevo
