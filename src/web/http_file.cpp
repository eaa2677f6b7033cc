#include "web/http_file.h"

#include "web/curl_handle.h"
#include "web/file_request.h"
#include "web/response_capture.h"

namespace zevo {
namespace {

constexpr long kConnectMs = 30000;
// Given up when no byte arrives for this long; HttpReadFile sets no limit on the whole.
constexpr long kStallMs = 60000;
constexpr size_t kMaxBytes = size_t{64} << 20;
constexpr long kMaxRedirects = 10;

// One GET of `address` into `response`, given up after `maxSeconds` in all when that is
// above 0; libcurl's result (an error when the transfer could not even be set up).
CURLcode Read(const Text& address, ResponseCapture& response, long maxSeconds,
              const std::string& caFile)
{
    const std::optional<PreparedUrl> url = PrepareHttpUrl(address);
    CurlHandle curl;
    CurlStallGuard stallGuard;
    stallGuard.stallMs = kStallMs;
    if (!url || !curl || !SetFileRequestOptions(curl, *url, kConnectMs, kMaxRedirects, caFile)
        || !stallGuard.InstallOn(curl) || !response.InstallOn(curl)
        || (maxSeconds > 0 && !curl.Set(CURLOPT_TIMEOUT_MS, maxSeconds * 1000)))
        return CURLE_FAILED_INIT;
    return curl_easy_perform(curl.Get());
}

} // namespace

Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds,
                          const std::string& caFile)
{
    ResponseCapture response(maxBytes, true);
    if (Read(address, response, maxSeconds, caFile) != CURLE_OK || response.BodyCapped())
        return {};
    return response.Body();
}

Bytes HttpReadFile(const Text& address, const std::string& caFile)
{
    ResponseCapture response(kMaxBytes, true);
    const CURLcode code = Read(address, response, 0, caFile);
    // A failed connection or request gives nothing; a body that broke off gives what came.
    if (code != CURLE_OK && !(response.HeadComplete() && !response.FollowPending()))
        return {};
    return response.Body();
}

} // namespace zevo
