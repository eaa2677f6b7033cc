// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a streamed download reports while it runs and when it ends.

#include <functional>
#include <string>

namespace zevo {

// Why a streamed download ended without its whole body.
enum class DownloadBreak {
    None, // complete
    NoFile, // the file could not be created
    NoConnection, // no connection to the server (refused, not resolved, TLS)
    NoAnswer, // the server closed or fell silent before its answer
    Reset, // the connection was reset midway
    Closed, // the server closed before the length it announced
    Stalled, // no byte arrived for the stall time
    Silent, // no byte arrived for the whole quiet time, reconnects and their waits included
    Status, // the server answered with a status other than 2xx
    BadRange, // a 206 that does not continue where the file ends, or names another total
    Incomplete, // a 2xx answer that ended without a usable body
    Encoded, // a compressed body
    TooLarge, // the body passed the size cap
    WriteFailed, // the file could not take the bytes
    Cancelled, // the caller gave up
};

// How a streamed download ended. `complete` only for a 2xx status, a non-empty body, the
// whole length the server announced and, for a 206, a range that is the whole resource
// (or, after a reconnect, the rest of it); `written` when the file could be created.
struct DownloadOutcome {
    bool written = false;
    bool complete = false;
    long status = 0;
    long long bytes = 0;
    // Why it is not complete, and where it stood then.
    DownloadBreak cause = DownloadBreak::None;
    long long total = -1; // the announced length of the whole song; -1 when unknown
    int reconnects = 0; // reconnects made in all
    bool askedRange = false; // the last request asked for a range
    long silentSeconds = 0; // for Silent and Stalled: how long nothing arrived
};
using DownloadProgress = std::function<void(long long received, long long total)>;
// Told before each reconnect: its number (from 1) and how many are allowed in a row.
using ReconnectNotice = std::function<void(int reconnect, int maxReconnects)>;

// The cause of an incomplete download in a few plain words, e.g. "connection reset at 10.0
// of 20.0 MB after 6 reconnects" or "server answered 416 to a range"; empty when complete.
std::string DescribeDownloadBreak(const DownloadOutcome& outcome);

} // namespace zevo
