#include "web/http_file.h"

#include "web/request_headers.h"

namespace zevo {
namespace {

constexpr long kConnectMs = 30000;
// Given up when no byte arrives for this long; HttpReadFile sets no limit on the whole.
constexpr long kStallMs = 60000;
constexpr size_t kMaxBytes = size_t{64} << 20;
constexpr long kMaxRedirects = 10;

// One GET of `address`, its body kept up to `maxBytes`, given up after `maxSeconds` in all
// when that is above 0.
HttpResult Read(const Text& address, size_t maxBytes, long maxSeconds, const std::string& caFile)
{
    const std::optional<PreparedUrl> url = PrepareHttpUrl(address);
    if (!url)
        return {};
    HttpRequest request = FileReadRequest(*url, kConnectMs, kMaxRedirects, caFile);
    request.stallMs = kStallMs;
    request.totalMs = maxSeconds * 1000;
    request.maxBodyBytes = maxBytes;
    return PerformHttpExchange(request);
}

} // namespace

HttpRequest FileReadRequest(const PreparedUrl& url, long connectMs, long maxRedirects,
                            const std::string& caFile)
{
    HttpRequest request;
    request.url = url;
    request.userAgent = kDefaultUserAgent;
    request.maxRedirects = maxRedirects;
    request.connectMs = connectMs;
    request.caFile = caFile;
    return request;
}

Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds,
                          const std::string& caFile)
{
    HttpResult result = Read(address, maxBytes, maxSeconds, caFile);
    if (result.refused || result.failure != HttpFailure::None)
        return {};
    return std::move(result.body);
}

Bytes HttpReadFile(const Text& address, const std::string& caFile)
{
    HttpResult result = Read(address, kMaxBytes, 0, caFile);
    // A failed connection or request gives nothing; a body that broke off gives what came.
    if (result.refused || (result.failure != HttpFailure::None
                           && result.failure != HttpFailure::BrokeOff))
        return {};
    return std::move(result.body);
}

} // namespace zevo
