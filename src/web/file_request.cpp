#include "web/file_request.h"

#include "web/request_headers.h"

namespace zevo {

bool SetFileRequestOptions(CurlHandle& curl, const PreparedUrl& url, long connectMs,
                           long maxRedirects, const std::string& caFile)
{
    static const std::string agent(kDefaultUserAgent);
    // A song asked for over https must not arrive in the clear: one redirect to http would
    // let anyone on the way replace it.
    return curl.Set(CURLOPT_NOSIGNAL, 1L) && curl.Set(CURLOPT_URL, url.url.c_str())
        && curl.Set(CURLOPT_PROTOCOLS_STR, "http,https")
        && LimitRedirectProtocols(curl, url.secure)
        && curl.Set(CURLOPT_FOLLOWLOCATION, 1L) && curl.Set(CURLOPT_MAXREDIRS, maxRedirects)
        && curl.Set(CURLOPT_PROXY, "") && curl.Set(CURLOPT_USERAGENT, agent.c_str())
        && curl.Set(CURLOPT_CONNECTTIMEOUT_MS, connectMs)
        && curl.Set(CURLOPT_SSL_VERIFYPEER, 1L) && curl.Set(CURLOPT_SSL_VERIFYHOST, 2L)
        && (caFile.empty() || curl.Set(CURLOPT_CAINFO, caFile.c_str()));
}

} // namespace zevo
