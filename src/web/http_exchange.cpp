#include "web/http_exchange.h"

namespace zevo {
namespace {

bool SetSession(CurlHandle& curl, const HttpRequest& request)
{
    return curl && curl.Set(CURLOPT_NOSIGNAL, 1L)
        && (!request.onlyHttp11 || curl.Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)))
        && curl.Set(CURLOPT_PROTOCOLS_STR, "http,https")
        && LimitRedirectProtocols(curl, request.url.secure)
        && curl.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        && curl.Set(CURLOPT_PROXY, request.proxy.c_str()) && curl.Set(CURLOPT_NOPROXY, "")
        && curl.Set(CURLOPT_SSL_VERIFYPEER, 1L) && curl.Set(CURLOPT_SSL_VERIFYHOST, 2L)
        && (request.caFile.empty() || curl.Set(CURLOPT_CAINFO, request.caFile.c_str()))
        && (request.bufferBytes <= 0 || curl.Set(CURLOPT_BUFFERSIZE, request.bufferBytes));
}

bool IsCustomVerb(const HttpRequest& request)
{
    const bool bodiless = request.body.empty() && (request.verb == "GET" || request.verb == "HEAD");
    return !bodiless && request.verb != "POST";
}

bool SetMethod(CurlHandle& curl, const HttpRequest& request)
{
    if (request.verb == "HEAD" && request.body.empty())
        return curl.Set(CURLOPT_NOBODY, 1L);
    if (request.verb == "GET" && request.body.empty())
        return curl.Set(CURLOPT_HTTPGET, 1L);
    // libcurl keeps a custom verb across redirects; its own HEAD would drop the body.
    const bool ok = curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()))
        && curl.Set(CURLOPT_POSTFIELDS, request.body.data());
    if (!IsCustomVerb(request))
        return ok;
    // libcurl would drop the body of a custom verb after a 301 or 302 as it does a POST's,
    // but send the verb again: a PUT without its body. The body goes with it instead, as
    // after a 307 or 308.
    return ok && curl.Set(CURLOPT_CUSTOMREQUEST, request.verb.c_str())
        && curl.Set(CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
}

bool SetLogin(CurlHandle& curl, CURLoption authOption, CURLoption nameOption,
              CURLoption passwordOption, const std::optional<BasicCredentials>& login)
{
    return !login
        || (curl.Set(authOption, long(CURLAUTH_BASIC)) && curl.Set(nameOption, login->name.c_str())
            && curl.Set(passwordOption, login->password.c_str()));
}

bool SetHeaderLines(CurlHandle& curl, const HttpRequest& request, CurlHeaderList& list)
{
    if (!request.headerLines)
        return false;
    for (const std::string& line : *request.headerLines) {
        if (!list.Append(line))
            return false;
    }
    return curl.Set(CURLOPT_HTTPHEADER, list.Get())
        && (request.userAgent.empty() || curl.Set(CURLOPT_USERAGENT, request.userAgent.c_str()));
}

// Failures that leave the request unsent: no connection, no tunnel, no secure channel.
bool IsConnectionFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PROXY:
        return true;
    default:
        return false;
    }
}

HttpFailure ClassifyEnd(CURLcode code, const ResponseCapture& response, CURL* curl)
{
    if (code == CURLE_OK || response.StoppedAtHead())
        return HttpFailure::None;
    if (response.BodyCapped() || (response.HeadComplete() && !response.FollowPending()))
        return HttpFailure::BrokeOff;
    if (response.AnyResponse())
        return HttpFailure::NoResponse;  // a redirect could not be followed
    long requestBytes = 0;
    long tunnelStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    const bool tunnelRefused = tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299);
    if (IsConnectionFailure(code) || tunnelRefused || requestBytes == 0)
        return HttpFailure::NotSent;
    return HttpFailure::NoResponse;
}

} // namespace

HttpResult PerformHttpExchange(const HttpRequest& request)
{
    HttpResult result;
    const auto refuse = [&result](RequestPart part) {
        result.refused = part;
        return result;
    };
    const bool headWithBody = request.verb == "HEAD" && !request.body.empty();
    const bool follows = request.followRedirects && !headWithBody;

    // Declared before the handle that uses them, so that they outlive it.
    CurlStallGuard stallGuard;
    stallGuard.stallMs = request.stallMs;
    stallGuard.cancelled = request.cancelled;
    CurlHeaderList headerList;
    ResponseCapture response(request.maxBodyBytes, follows);
    if (headWithBody)
        response.StopAtFinalHead();
    // A 303 asks for a GET of another address, which a custom verb cannot become here.
    if (follows && IsCustomVerb(request) && request.verb != "GET")
        response.EndAtSeeOther();
    if (request.bodySink)
        response.SendBodyTo(request.bodySink);
    CurlHandle curl;

    if (!SetSession(curl, request))
        return refuse(RequestPart::Session);
    if (!curl.Set(CURLOPT_URL, request.url.url.c_str()))
        return refuse(RequestPart::Address);
    if (!SetMethod(curl, request))
        return refuse(RequestPart::Method);
    if (!curl.Set(CURLOPT_CONNECTTIMEOUT_MS, request.connectMs) || !stallGuard.InstallOn(curl)
        || (request.totalMs > 0 && !curl.Set(CURLOPT_TIMEOUT_MS, request.totalMs)))
        return refuse(RequestPart::Limits);
    if (!SetLogin(curl, CURLOPT_HTTPAUTH, CURLOPT_USERNAME, CURLOPT_PASSWORD, request.serverLogin)
        || !SetLogin(curl, CURLOPT_PROXYAUTH, CURLOPT_PROXYUSERNAME, CURLOPT_PROXYPASSWORD,
                     request.proxyLogin))
        return refuse(RequestPart::Credentials);
    if (!curl.Set(CURLOPT_FOLLOWLOCATION, follows ? 1L : 0L)
        || !curl.Set(CURLOPT_MAXREDIRS, request.maxRedirects))
        return refuse(RequestPart::Redirects);
    if (!SetHeaderLines(curl, request, headerList) || !response.InstallOn(curl))
        return refuse(RequestPart::Headers);

    // Port 0 names no port: nothing is connected to, also no proxy on the request's behalf.
    if (request.url.port == 0)
        return result;
    const CURLcode code = curl_easy_perform(curl.Get());
    result.failure = ClassifyEnd(code, response, curl.Get());
    curl_easy_getinfo(curl.Get(), CURLINFO_RESPONSE_CODE, &result.status);
    result.head = response.Head();
    result.headComplete = response.HeadComplete();
    result.body = response.TakeBody();
    return result;
}

} // namespace zevo
