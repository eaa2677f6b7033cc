// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/http_download.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "os/unique_fd.h"
#include "text/ascii_case.h"
#include "web/http_exchange.h"
#include "web/http_file.h"
#include "web/request_headers.h"

namespace zevo {
namespace {

bool IsSuccessStatus(long status)
{
    return status >= 200 && status < 300;
}

// A Content-Encoding nobody asked for (the request sends no Accept-Encoding) would store
// compressed bytes as the song; "identity" is the body as it is. Every header line counts:
// encodings in several lines apply one after the other.
bool HasContentEncoding(const ArrivingResponse& response)
{
    for (const std::string& line : response.HeaderValues("Content-Encoding")) {
        const std::string_view value = TrimBlanks(line);
        if (!value.empty() && !EqualsIgnoringAsciiCase(value, "identity"))
            return true;
    }
    return false;
}

// Reads a decimal number at the front of `text` and drops it from there.
bool TakeNumber(std::string_view& text, long long& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A 206 answers a range; it is the whole song only when that range is the whole resource
// and all of it arrived ("bytes 0-999/1000" with 1000 bytes received).
bool RangeCoversWholeResource(const std::optional<std::string>& contentRange, long long received)
{
    if (!contentRange)
        return false;
    std::string_view range = *contentRange;
    long long first = -1;
    long long last = -1;
    long long total = -1;
    return TakePrefix(range, "bytes ") && TakeNumber(range, first) && TakePrefix(range, "-")
           && TakeNumber(range, last) && TakePrefix(range, "/") && TakeNumber(range, total)
           && range.empty() && first == 0 && total > 0 && last == total - 1 && received == total;
}

// The file end of one transfer: the body written as it arrives, counted and reported.
struct SongWriter {
    int fd = -1;
    const DownloadProgress* progress = nullptr;
    long long received = 0;
    long long total = -1;
    long long maxBytes = kMaxSongBytes;
    std::optional<std::string> contentRange; // of the answer, read at its first byte
    bool writeFailed = false;
    bool tooLarge = false;
    bool encoded = false;

    // Only the body of a 2xx answer is stored: an error page is no song, so the transfer
    // stops at its first byte.
    bool Take(std::string_view data, const ArrivingResponse& response)
    {
        if (!IsSuccessStatus(response.Status()))
            return false;
        if (received == 0) {
            if (HasContentEncoding(response)) {
                encoded = true;
                return false;
            }
            const std::vector<std::string> ranges = response.HeaderValues("Content-Range");
            if (!ranges.empty())
                contentRange = ranges.front();
        }
        if (static_cast<long long>(data.size()) > maxBytes - received) {
            tooLarge = true;
            return false;
        }
        if (!WriteAll(fd, data.data(), data.size())) {
            writeFailed = true;
            return false;
        }
        total = response.AnnouncedLength();
        received += static_cast<long long>(data.size());
        if (*progress)
            (*progress)(received, total);
        return true;
    }
};

bool TransferSong(const Text& address, int fd, const DownloadProgress& progress,
                  const DownloadLimits& limits, const std::string& caFile, DownloadOutcome& outcome)
{
    SongWriter writer;
    writer.fd = fd;
    writer.progress = &progress;
    writer.maxBytes = limits.maxBytes;
    HttpRequest request = FileReadRequest(address, caFile);
    // Twice the exchange's redirects, as many as browsers follow: a song file is often handed
    // on through several CDN hosts.
    request.maxRedirects = 20;
    // Large reads keep the number of write calls low on fast lines.
    request.bufferBytes = 512L * 1024L;
    if (limits.connectSeconds)
        request.connectMs = *limits.connectSeconds * 1000;
    if (limits.stallSeconds)
        request.stallMs = *limits.stallSeconds * 1000;
    if (limits.totalSeconds)
        request.totalMs = *limits.totalSeconds * 1000;
    request.cancelled = limits.cancelled;
    // The song's own cap holds instead of the exchange's: the body goes to the file, not
    // into memory.
    request.bodySink = [&writer](std::string_view data, const ArrivingResponse& response) {
        return writer.Take(data, response);
    };

    const HttpResult result = PerformHttpExchange(request);
    outcome.status = result.status;
    outcome.bytes = writer.received;
    const bool fullLength = writer.total < 0 || writer.received == writer.total;
    const bool wholeResource =
        outcome.status != 206 || RangeCoversWholeResource(writer.contentRange, writer.received);
    return result.failure == HttpFailure::None && !writer.writeFailed
           && IsSuccessStatus(outcome.status) && writer.received > 0 && fullLength && wholeResource;
}

} // namespace

DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress)
{
    return DownloadFile(address, fileName, progress, DownloadLimits{});
}

DownloadOutcome DownloadIntoFile(const Text& address, int fd, const DownloadProgress& progress,
                                 const DownloadLimits& limits, const std::string& caFile)
{
    DownloadOutcome outcome;
    outcome.written = true;
    outcome.complete = TransferSong(address, fd, progress, limits, caFile, outcome);
    return outcome;
}

DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress, const DownloadLimits& limits,
                             const std::string& caFile)
{
    DownloadOutcome outcome;
    if (fileName.empty())
        return outcome;
    // Exclusive: whatever name the caller passes, a file that is already there is never
    // emptied.
    UniqueFd file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        return outcome;
    outcome = DownloadIntoFile(address, file.Get(), progress, limits, caFile);
    outcome.complete = file.Close() && outcome.complete;
    // Only a whole song is kept; the file is this call's own, so removing it loses nothing.
    if (!outcome.complete)
        ::unlink(fileName.c_str());
    return outcome;
}

} // namespace zevo
