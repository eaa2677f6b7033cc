#include "web/http_file.h"

#include "web/curl_handle.h"
#include "web/file_request.h"
#include "web/response_capture.h"

namespace zevo {
namespace {

constexpr long kConnectMs = 30000;
// Given up when no byte arrives for this long; the whole transfer has no limit.
constexpr long kStallMs = 60000;
constexpr size_t kMaxBytes = size_t{64} << 20;
constexpr long kMaxRedirects = 10;

// Sets up one read of `url` into `response`; the limits are the caller's.
bool PrepareRead(CurlHandle& curl, CurlStallGuard& stallGuard, ResponseCapture& response,
                 const PreparedUrl& url, const std::string& caFile)
{
    stallGuard.stallMs = kStallMs;
    return curl && SetFileRequestOptions(curl, url, kConnectMs, kMaxRedirects, caFile)
        && stallGuard.InstallOn(curl) && response.InstallOn(curl);
}

} // namespace

Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds,
                          const std::string& caFile)
{
    const std::optional<PreparedUrl> url = PrepareHttpUrl(address);
    if (!url)
        return {};
    CurlHandle curl;
    CurlStallGuard stallGuard;
    ResponseCapture response(maxBytes, true);
    if (!PrepareRead(curl, stallGuard, response, *url, caFile)
        || !curl.Set(CURLOPT_TIMEOUT_MS, maxSeconds * 1000))
        return {};
    if (curl_easy_perform(curl.Get()) != CURLE_OK || response.BodyCapped())
        return {};
    return response.Body();
}

Bytes HttpReadFile(const Text& address, const std::string& caFile)
{
    const std::optional<PreparedUrl> url = PrepareHttpUrl(address);
    if (!url)
        return {};
    CurlHandle curl;
    CurlStallGuard stallGuard;
    ResponseCapture response(kMaxBytes, true);
    if (!PrepareRead(curl, stallGuard, response, *url, caFile))
        return {};
    const CURLcode code = curl_easy_perform(curl.Get());
    // A failed connection or request gives nothing; a body that broke off gives what came.
    if (code != CURLE_OK && !(response.HeadComplete() && !response.FollowPending()))
        return {};
    return response.Body();
}

} // namespace zevo
