#include "web/http_download.h"

#include <cerrno>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "web/curl_handle.h"
#include "web/unique_fd.h"

namespace zevo {
namespace {

bool IsSuccessStatus(long status)
{
    return status >= 200 && status < 300;
}

// State shared with libcurl's write callback during one transfer.
struct Transfer {
    CURL* curl = nullptr;
    int fd = -1;
    const DownloadProgress* progress = nullptr;
    long long received = 0;
    long long total = -1;
    bool writeFailed = false;
};

// Only the body of a 2xx answer is stored: an error page is no song, so the transfer
// stops at its first byte.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccessStatus(status))
        return 0;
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

void SetTransferOptions(CURL* curl, const Text& address, Transfer& transfer,
                        const DownloadLimits& limits)
{
    // Large reads keep the number of write calls low on fast lines.
    constexpr long kBufferSize = 512L * 1024L;

    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    // The program takes no configuration from the environment, proxies included.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

} // namespace

DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress)
{
    return DownloadFile(address, fileName, progress, DownloadLimits{});
}

DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress, const DownloadLimits& limits)
{
    DownloadOutcome outcome;
    if (fileName.empty())
        return outcome;
    UniqueFd file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        return outcome;
    outcome.written = true;

    CurlHandle curl;
    if (!curl)
        return outcome;

    Transfer transfer;
    transfer.curl = curl.Get();
    transfer.fd = file.Get();
    transfer.progress = &progress;
    SetTransferOptions(curl.Get(), address, transfer, limits);
    // Given up only when no byte has moved for the stall time. libcurl's low-speed limit
    // averages over several seconds: it cut off a line that delivered a byte every second
    // and let a dead one linger seconds beyond the limit.
    CurlStallGuard stallGuard;
    stallGuard.stallMs = limits.stallSeconds * 1000;
    if (!stallGuard.InstallOn(curl))
        return outcome;

    const CURLcode result = curl_easy_perform(curl.Get());
    curl_easy_getinfo(curl.Get(), CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.bytes = transfer.received;
    const bool closed = file.Close();
    const bool fullLength = transfer.total < 0 || transfer.received == transfer.total;
    outcome.complete = result == CURLE_OK && closed && !transfer.writeFailed
        && IsSuccessStatus(outcome.status) && transfer.received > 0 && fullLength;
    return outcome;
}

} // namespace zevo
