#include "web/http_download.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "os/unique_fd.h"
#include "text/ascii_case.h"
#include "web/curl_handle.h"
#include "web/file_request.h"

namespace zevo {
namespace {

bool IsSuccessStatus(long status)
{
    return status >= 200 && status < 300;
}

// State shared with libcurl's write callback during one transfer.
struct TransferState {
    CURL* curl = nullptr;
    int fd = -1;
    const DownloadProgress* progress = nullptr;
    long long received = 0;
    long long total = -1;
    long long maxBytes = kMaxSongBytes;
    bool writeFailed = false;
    bool tooLarge = false;
    bool encoded = false;
};

// A Content-Encoding nobody asked for (the request sends no Accept-Encoding) would store
// compressed bytes as the song; "identity" is the body as it is. Every header line counts:
// encodings in several lines apply one after the other.
bool HasContentEncoding(CURL* curl)
{
    curl_header* header = nullptr;
    if (curl_easy_header(curl, "Content-Encoding", 0, CURLH_HEADER, -1, &header) != CURLHE_OK
        || !header)
        return false;
    const size_t lines = header->amount;
    for (size_t index = 0; index < lines; ++index) {
        if (curl_easy_header(curl, "Content-Encoding", index, CURLH_HEADER, -1, &header)
                != CURLHE_OK
            || !header || !header->value)
            continue;
        std::string_view value = header->value;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (!value.empty() && !EqualsIgnoringAsciiCase(value, "identity"))
            return true;
    }
    return false;
}

// Only the body of a 2xx answer is stored: an error page is no song, so the transfer
// stops at its first byte.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    TransferState& transfer = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccessStatus(status))
        return 0;
    if (transfer.received == 0 && HasContentEncoding(transfer.curl)) {
        transfer.encoded = true;
        return 0;
    }
    if (static_cast<long long>(length) > transfer.maxBytes - transfer.received) {
        transfer.tooLarge = true;
        return 0;
    }
    if (!WriteAll(transfer.fd, data, length)) {
        transfer.writeFailed = true;
        return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    transfer.total = announced >= 0 ? static_cast<long long>(announced) : -1;
    transfer.received += static_cast<long long>(length);
    if (*transfer.progress)
        (*transfer.progress)(transfer.received, transfer.total);
    return length;
}

bool SetTransferOptions(CurlHandle& curl, const PreparedUrl& url, TransferState& transfer,
                        const DownloadLimits& limits, const std::string& caFile)
{
    // Large reads keep the number of write calls low on fast lines.
    constexpr long kBufferSize = 512L * 1024L;
    constexpr long kMaxRedirects = 20;

    return SetFileRequestOptions(curl, url, limits.connectSeconds * 1000, kMaxRedirects, caFile)
        && curl.Set(CURLOPT_BUFFERSIZE, kBufferSize)
        && curl.Set(CURLOPT_WRITEFUNCTION, &WriteBody)
        && curl.Set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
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
bool RangeCoversWholeResource(CURL* curl, long long received)
{
    curl_header* header = nullptr;
    if (curl_easy_header(curl, "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK
        || !header || !header->value)
        return false;
    std::string_view range = header->value;
    long long first = -1;
    long long last = -1;
    long long total = -1;
    return TakePrefix(range, "bytes ") && TakeNumber(range, first) && TakePrefix(range, "-")
        && TakeNumber(range, last) && TakePrefix(range, "/") && TakeNumber(range, total)
        && range.empty() && first == 0 && total > 0 && last == total - 1 && received == total;
}

bool Transfer(const Text& address, int fd, const DownloadProgress& progress,
              const DownloadLimits& limits, const std::string& caFile, DownloadOutcome& outcome)
{
    const std::optional<PreparedUrl> url = PrepareHttpUrl(address);
    CurlHandle curl;
    if (!url || !curl)
        return false;

    TransferState transfer;
    transfer.curl = curl.Get();
    transfer.fd = fd;
    transfer.progress = &progress;
    transfer.maxBytes = limits.maxBytes;
    if (!SetTransferOptions(curl, *url, transfer, limits, caFile))
        return false;
    // Given up only when no byte has moved for the stall time. libcurl's low-speed limit
    // averages over several seconds: it cut off a line that delivered a byte every second
    // and let a dead one linger seconds beyond the limit.
    CurlStallGuard stallGuard;
    stallGuard.stallMs = limits.stallSeconds * 1000;
    if (!stallGuard.InstallOn(curl))
        return false;

    const CURLcode result = curl_easy_perform(curl.Get());
    curl_easy_getinfo(curl.Get(), CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.bytes = transfer.received;
    const bool fullLength = transfer.total < 0 || transfer.received == transfer.total;
    const bool wholeResource =
        outcome.status != 206 || RangeCoversWholeResource(curl.Get(), transfer.received);
    return result == CURLE_OK && !transfer.writeFailed
        && IsSuccessStatus(outcome.status) && transfer.received > 0 && fullLength
        && wholeResource;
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
    outcome.complete = Transfer(address, fd, progress, limits, caFile, outcome);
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
