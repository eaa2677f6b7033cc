// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/http_download.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "os/job_threads.h"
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

// "bytes first-last/total" of a Content-Range line; nothing for any other form.
struct ContentRange {
    long long first = -1;
    long long last = -1;
    long long total = -1;
};

std::optional<ContentRange> ReadContentRange(const std::optional<std::string>& line)
{
    if (!line)
        return std::nullopt;
    std::string_view range = *line;
    ContentRange parsed;
    if (TakePrefix(range, "bytes ") && TakeNumber(range, parsed.first) && TakePrefix(range, "-")
        && TakeNumber(range, parsed.last) && TakePrefix(range, "/")
        && TakeNumber(range, parsed.total) && range.empty() && parsed.first >= 0
        && parsed.last >= parsed.first && parsed.total > parsed.last)
        return parsed;
    return std::nullopt;
}

std::optional<std::string> FirstHeader(const ArrivingResponse& response, const char* name)
{
    const std::vector<std::string> values = response.HeaderValues(name);
    if (values.empty() || values.front().empty())
        return std::nullopt;
    return values.front();
}

// What If-Range may carry: a strong ETag, else the Last-Modified date; a weak ETag never
// matches a range.
std::optional<std::string> RangeValidator(const ArrivingResponse& response)
{
    if (const std::optional<std::string> tag = FirstHeader(response, "ETag");
        tag && tag->rfind("W/", 0) != 0)
        return tag;
    return FirstHeader(response, "Last-Modified");
}

// The file end of a song's transfer over one or more connections: the body written as it
// arrives, counted and reported; a reconnect's answer checked at its first byte.
class SongWriter {
public:
    SongWriter(int fd, const DownloadProgress& progress, long long maxBytes)
        : m_fd(fd), m_progress(progress), m_maxBytes(maxBytes), m_base(::lseek(fd, 0, SEEK_CUR))
    {
    }

    // Before each connection: from where the rest is asked (0: the whole song).
    void StartConnection()
    {
        m_askedFrom = m_received;
        m_checked = false;
    }
    long long AskedFrom() const { return m_askedFrom; }
    const std::optional<std::string>& Validator() const { return m_validator; }

    // Only the body of a 2xx answer is stored: an error page is no song, so the transfer
    // stops at its first byte.
    bool Take(std::string_view data, const ArrivingResponse& response)
    {
        if (!IsSuccessStatus(response.Status()))
            return false;
        if (!m_checked && !CheckAnswer(response))
            return false;
        if (static_cast<long long>(data.size()) > m_maxBytes - m_received) {
            m_break = DownloadBreak::TooLarge;
            return false;
        }
        if (!WriteAll(m_fd, data.data(), data.size())) {
            m_break = DownloadBreak::WriteFailed;
            return false;
        }
        m_received += static_cast<long long>(data.size());
        // Bytes that come again after a start from zero are no progress.
        if (m_received > m_furthest) {
            m_furthest = m_received;
            m_lastByte = std::chrono::steady_clock::now();
        }
        if (m_progress)
            m_progress(m_received, m_total);
        return true;
    }

    long long Received() const { return m_received; }
    // The most of the song the file has held.
    long long Furthest() const { return m_furthest; }
    long long Total() const { return m_total; }
    // The break the writer itself caused, None when the transfer stopped for other reasons.
    DownloadBreak Break() const { return m_break; }
    bool SawSuccess() const { return m_sawSuccess; }
    // When the song last grew past its furthest point.
    std::chrono::steady_clock::time_point LastByte() const { return m_lastByte; }

    // Whether the song as stored is whole, after an exchange that ended by itself with
    // `status`: a 206 to the first request must be the whole resource.
    bool Whole(long status) const
    {
        if (!IsSuccessStatus(status) || m_received <= 0 || !m_checked)
            return false;
        if (m_total >= 0 && m_received != m_total)
            return false;
        if (status != 206 || m_askedFrom > 0)
            return true;
        const std::optional<ContentRange> range = ReadContentRange(m_contentRange);
        return range && range->first == 0 && range->total == m_received;
    }

private:
    // The first byte of a connection's answer: a 206 to a range must continue the file, a
    // 200 (or a 206 to no range) starts it again; its length and validator are the song's.
    bool CheckAnswer(const ArrivingResponse& response)
    {
        m_checked = true;
        m_sawSuccess = true;
        if (HasContentEncoding(response)) {
            m_break = DownloadBreak::Encoded;
            return false;
        }
        m_contentRange = FirstHeader(response, "Content-Range");
        if (m_askedFrom > 0 && response.Status() == 206) {
            const std::optional<ContentRange> range = ReadContentRange(m_contentRange);
            const bool continues = range && range->first == m_askedFrom
                                   && range->last == range->total - 1
                                   && (m_total < 0 || range->total == m_total);
            if (!continues) {
                m_break = DownloadBreak::BadRange;
                return false;
            }
            m_total = range->total;
            return true;
        }
        if (m_received > 0 && !StartAgain())
            return false;
        m_total = response.AnnouncedLength();
        m_validator = RangeValidator(response);
        return true;
    }

    // The song comes whole again: what the file holds of it goes.
    bool StartAgain()
    {
        if (m_base < 0 || ::ftruncate(m_fd, m_base) != 0 || ::lseek(m_fd, m_base, SEEK_SET) < 0) {
            m_break = DownloadBreak::WriteFailed;
            return false;
        }
        // The progress shown follows the new bytes from their first one.
        m_received = 0;
        return true;
    }

    const int m_fd;
    const DownloadProgress& m_progress;
    const long long m_maxBytes;
    const off_t m_base; // where the song starts in the file
    long long m_received = 0;
    long long m_furthest = 0;
    long long m_total = -1; // the whole song's length; -1 while unknown
    long long m_askedFrom = 0;
    bool m_checked = false; // the current connection's answer has been checked
    bool m_sawSuccess = false;
    std::optional<std::string> m_contentRange;
    std::optional<std::string> m_validator;
    DownloadBreak m_break = DownloadBreak::None;
    std::chrono::steady_clock::time_point m_lastByte = std::chrono::steady_clock::now();
};

HttpRequest SongRequest(const Text& address, const DownloadLimits& limits,
                        const std::string& caFile, SongWriter& writer)
{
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
    if (limits.reconnect)
        request.stallMs = limits.reconnect->stallMs;
    if (limits.totalSeconds)
        request.totalMs = *limits.totalSeconds * 1000;
    request.cancelled = limits.cancelled;
    // The song's own cap holds instead of the exchange's: the body goes to the file, not
    // into memory.
    request.bodySink = [&writer](std::string_view data, const ArrivingResponse& response) {
        return writer.Take(data, response);
    };
    return request;
}

// Asks for the rest of the song from where the file ends.
void AskForRest(HttpRequest& request, const SongWriter& writer)
{
    request.headerLines->clear();
    if (writer.AskedFrom() <= 0)
        return;
    request.headerLines->push_back("Range: bytes=" + std::to_string(writer.AskedFrom()) + "-");
    if (writer.Validator())
        request.headerLines->push_back("If-Range: " + *writer.Validator());
}

// Why one connection ended without the whole song, as the exchange and the writer tell.
DownloadBreak BreakOf(const HttpResult& result, const SongWriter& writer)
{
    if (writer.Break() != DownloadBreak::None)
        return writer.Break();
    if (result.stop == TransferStop::Cancelled)
        return DownloadBreak::Cancelled;
    if (result.failure == HttpFailure::NotSent)
        return DownloadBreak::NoConnection;
    if (result.failure == HttpFailure::NoResponse)
        return result.stop == TransferStop::Stalled ? DownloadBreak::Stalled
                                                    : DownloadBreak::NoAnswer;
    if (result.status != 0 && !IsSuccessStatus(result.status))
        return DownloadBreak::Status;
    if (result.failure == HttpFailure::None)
        return DownloadBreak::Incomplete;
    switch (result.stop) {
    case TransferStop::Stalled:
        return DownloadBreak::Stalled;
    case TransferStop::ClosedEarly:
        return DownloadBreak::Closed;
    default:
        return DownloadBreak::Reset;
    }
}

// Whether a connection that ended this way is worth another: a break of the line, not an
// answer. No connection at all is retried only once the server has answered with the song.
bool MayReconnect(DownloadBreak cause, const SongWriter& writer)
{
    switch (cause) {
    case DownloadBreak::NoAnswer:
    case DownloadBreak::Reset:
    case DownloadBreak::Closed:
    case DownloadBreak::Stalled:
        return true;
    case DownloadBreak::NoConnection:
        return writer.SawSuccess();
    default:
        return false;
    }
}

// The wait before reconnect `number` (from 1): none for the first.
std::chrono::milliseconds ReconnectWait(const ReconnectRules& rules, int number)
{
    long wait = 0;
    for (int step = 1; step < number; ++step)
        wait = step == 1 ? rules.firstWaitMs : std::min(wait * 2, rules.maxWaitMs);
    return std::chrono::milliseconds(std::min(wait, rules.maxWaitMs));
}

// Waits for `wait`, or less once `cancelled` reads true or the job this runs in is
// cancelled; false then.
bool WaitUnlessCancelled(std::chrono::milliseconds wait, const std::atomic<bool>* cancelled)
{
    const auto stopped = [cancelled] {
        return (cancelled && cancelled->load()) || CurrentJobCancelled();
    };
    const auto until = std::chrono::steady_clock::now() + wait;
    constexpr auto kSlice = std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        if (stopped())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kSlice, until - std::chrono::steady_clock::now()));
    }
    return !stopped();
}

void TransferSong(const Text& address, int fd, const DownloadProgress& progress,
                  const DownloadLimits& limits, const std::string& caFile, DownloadOutcome& outcome)
{
    SongWriter writer(fd, progress, limits.maxBytes);
    HttpRequest request = SongRequest(address, limits, caFile, writer);
    int inRow = 0; // reconnects since the song last grew
    for (;;) {
        writer.StartConnection();
        AskForRest(request, writer);
        const long long before = writer.Furthest();
        const HttpResult result = PerformHttpExchange(request);
        outcome.status = result.status;
        outcome.bytes = writer.Received();
        outcome.total = writer.Total();
        outcome.askedRange = writer.AskedFrom() > 0;
        const bool brokeOff =
            result.failure != HttpFailure::None && !EndedBeforeTransfer(result.failure);
        if (!brokeOff && writer.Break() == DownloadBreak::None && writer.Whole(result.status)) {
            outcome.complete = true;
            outcome.cause = DownloadBreak::None;
            return;
        }
        outcome.cause = result.failure == HttpFailure::None || brokeOff
                            ? BreakOf(result, writer)
                            : DownloadBreak::NoConnection;
        outcome.silentSeconds = request.stallMs / 1000;
        if (!limits.reconnect || !MayReconnect(outcome.cause, writer))
            return;
        const ReconnectRules& rules = *limits.reconnect;
        if (writer.Furthest() != before)
            inRow = 0;
        if (inRow >= rules.maxReconnects)
            return;
        ++inRow;
        const auto wait = ReconnectWait(rules, inRow);
        const auto quiet = std::chrono::steady_clock::now() + wait - writer.LastByte();
        if (quiet >= std::chrono::milliseconds(rules.quietMs)) {
            outcome.cause = DownloadBreak::Silent;
            outcome.silentSeconds =
                static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(quiet).count());
            return;
        }
        if (limits.onReconnect)
            limits.onReconnect(inRow, rules.maxReconnects);
        if (!WaitUnlessCancelled(wait, limits.cancelled)) {
            outcome.cause = DownloadBreak::Cancelled;
            return;
        }
        ++outcome.reconnects;
    }
}

} // namespace

DownloadLimits SongDownloadLimits()
{
    DownloadLimits limits;
    limits.reconnect = ReconnectRules{};
    return limits;
}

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
    TransferSong(address, fd, progress, limits, caFile, outcome);
    return outcome;
}

DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress, const DownloadLimits& limits,
                             const std::string& caFile)
{
    DownloadOutcome outcome;
    outcome.cause = DownloadBreak::NoFile;
    if (fileName.empty())
        return outcome;
    // Exclusive: whatever name the caller passes, a file that is already there is never
    // emptied.
    UniqueFd file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        return outcome;
    outcome = DownloadIntoFile(address, file.Get(), progress, limits, caFile);
    if (!file.Close() && outcome.complete) {
        outcome.complete = false;
        outcome.cause = DownloadBreak::WriteFailed;
    }
    // Only a whole song is kept; the file is this call's own, so removing it loses nothing.
    if (!outcome.complete)
        ::unlink(fileName.c_str());
    return outcome;
}

} // namespace zevo
