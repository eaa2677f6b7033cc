// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/download_outcome.h"

#include <cstdio>

namespace zevo {
namespace {

std::string Megabytes(long long bytes)
{
    char text[32];
    // Binary megabytes with one decimal: 10485760 bytes give "10.0"; 32 bytes hold any long long.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// "at 10.0 of 20.0 MB after 6 reconnects": where the transfer stood when it broke.
std::string Position(const DownloadOutcome& outcome)
{
    std::string text = " at " + Megabytes(outcome.bytes);
    // An unknown total (-1) or zero leaves out "of": bytes 10485760 with total -1 give " at 10.0
    // MB".
    text += outcome.total > 0 ? " of " + Megabytes(outcome.total) + " MB" : " MB";
    // One reconnect reads " after 1 reconnect", more take the plural, and none adds nothing.
    if (outcome.reconnects > 0)
        text += " after " + std::to_string(outcome.reconnects)
                + (outcome.reconnects == 1 ? " reconnect" : " reconnects");
    return text;
}

} // namespace

std::string DescribeDownloadBreak(const DownloadOutcome& outcome)
{
    switch (outcome.cause) {
    case DownloadBreak::None:
        return {};
    case DownloadBreak::NoFile:
        return "the partial file could not be created";
    case DownloadBreak::NoConnection:
        // The position follows only after a reconnect, so a failed first attempt reads just "no
        // connection to the server".
        return "no connection to the server" + (outcome.reconnects > 0 ? Position(outcome) : "");
    case DownloadBreak::NoAnswer:
        return "no answer from the server" + (outcome.reconnects > 0 ? Position(outcome) : "");
    case DownloadBreak::Reset:
        return "connection reset" + Position(outcome);
    case DownloadBreak::Closed:
        return "connection closed" + Position(outcome);
    case DownloadBreak::Stalled:
        // Stalled adds the position; Silent, below, counts the whole quiet time across reconnects
        // and names no position.
        return "no data for " + std::to_string(outcome.silentSeconds) + " s" + Position(outcome);
    case DownloadBreak::Silent:
        return "no data for " + std::to_string(outcome.silentSeconds) + " s";
    case DownloadBreak::Status:
        // A 416 to a range request reads "server answered 416 to a range".
        return "server answered " + std::to_string(outcome.status)
               + (outcome.askedRange ? " to a range" : "");
    case DownloadBreak::BadRange:
        return "server answered " + std::to_string(outcome.status)
               + " with a range that does not continue the song";
    case DownloadBreak::Incomplete:
        return "server answered " + std::to_string(outcome.status) + " without the whole song";
    case DownloadBreak::Encoded:
        return "server sent the song compressed";
    case DownloadBreak::TooLarge:
        return "the song passed " + Megabytes(outcome.bytes) + " MB";
    case DownloadBreak::WriteFailed:
        return "the song could not be written to the disk";
    case DownloadBreak::Cancelled:
        return "cancelled";
    }
    // Reached only by a value outside the enumerators listed; it gives empty text, as None does.
    return {};
}

} // namespace zevo
