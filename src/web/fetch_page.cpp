#include "web/fetch_page.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii_case.h"
#include "text/gbk.h"
#include "web/cookies.h"
#include "web/curl_handle.h"
#include "web/page_decoding.h"
#include "web/request_headers.h"
#include "web/response_capture.h"

namespace zevo {
namespace {

// The failure texts, numbered as the program has always reported them. Under libcurl:
//  700  libcurl's global set-up failed;
//  701  empty address, no http/https scheme, or an address libcurl cannot parse;
//  702  no easy handle, or the proxy and protocol options were refused;
//  703  the address was refused as an option;
//  704  the method options were refused;
//  705  the time-out options were refused;
//  707  the server or proxy credentials were refused;
//  708  not used: libcurl's cookie store is off by default, so nothing is set;
//  709  the redirect option was refused;
//  710  a header line without a name, or the header options were refused;
//  711  no connection (refused, name or proxy not resolved, connect time-out, TLS failure)
//       or the request could not be sent;
//  712  the request went out but no complete response came back in time: the server closed,
//       fell silent, or a redirect could not be followed (also one from https to plain
//       http, which is refused);
//  713  the body broke off after a complete response head (the call goes on with the bytes
//       read so far), also once the kept body reaches its size cap.
enum class Failure {
    NoService = 700,
    BadUrl = 701,
    NoSession = 702,
    NoConnection = 703,
    NoRequest = 704,
    NoTimeouts = 705,
    NoCredentials = 707,
    NoRedirectOption = 709,
    NoHeaders = 710,
    NotSent = 711,
    NoResponse = 712,
    ReadFailed = 713,
};

Text FailureText(Failure failure)
{
    switch (failure) {
    case Failure::NoService: return Gbk("700 当前系统不支持WinHttp服务!");
    case Failure::BadUrl: return Gbk("701 解析URL地址失败!");
    case Failure::NoSession: return Gbk("702 创建WinHttp会话失败!");
    case Failure::NoConnection: return Gbk("703 创建WinHttp连接失败!");
    case Failure::NoRequest: return Gbk("704 创建WinHttp请求失败!");
    case Failure::NoTimeouts: return Gbk("705 设置超时时间失败!");
    case Failure::NoCredentials: return Gbk("707 设置代理凭证失败!");
    case Failure::NoRedirectOption: return Gbk("709 重定向设置失败!");
    case Failure::NoHeaders: return Gbk("710 设置协议头失败!");
    case Failure::NotSent: return Gbk("711 发送请求失败!");
    case Failure::NoResponse: return Gbk("712 服务器未响应!");
    case Failure::ReadFailed: return Gbk("713 读取数据失败!");
    }
    return {};
}

// After these failures pending window events are processed before the call ends.
bool PumpsAfterFailure(Failure failure)
{
    const int number = static_cast<int>(failure);
    return (number >= 700 && number <= 705) || (number >= 710 && number <= 712);
}

// The kept body stops growing here; what lies beyond counts as a read that broke off.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;
constexpr long kMaxRedirects = 10;

const char* ChooseVerb(int method)
{
    switch (method) {
    case 1: return "POST";
    case 2: return "HEAD";
    case 3: return "PUT";
    default: return "GET";
    }
}

// Verb and body. libcurl keeps a custom verb across redirects, so GET and POST use its own
// requests, which turn into GET after a 301, 302 or 303 as the platform stacks do. libcurl's
// own HEAD sends no body, so a HEAD with a body goes out as a custom verb instead.
bool SetMethod(CurlHandle& curl, const std::string& verb, const Text& postText)
{
    if (verb == "HEAD" && postText.empty())
        return curl.Set(CURLOPT_NOBODY, 1L);
    if (verb == "GET" && postText.empty())
        return curl.Set(CURLOPT_HTTPGET, 1L);
    const bool ok = curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postText.size()))
        && curl.Set(CURLOPT_POSTFIELDS, postText.c_str());
    return ok && (verb == "POST" || curl.Set(CURLOPT_CUSTOMREQUEST, verb.c_str()));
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

// Which failure a transfer that did not complete amounts to, or none when it may go on to
// the response head.
std::optional<Failure> ClassifyEnd(CURLcode code, const ResponseCapture& response, CURL* curl)
{
    if (code == CURLE_OK || response.StoppedAtHead())
        return std::nullopt;
    if (response.BodyCapped())
        return Failure::ReadFailed;
    if (response.HeadComplete() && !response.FollowPending())
        return Failure::ReadFailed;
    if (response.AnyResponse())
        return Failure::NoResponse;  // a redirect could not be followed
    long requestBytes = 0;
    long tunnelStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    const bool tunnelRefused = tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299);
    if (IsConnectionFailure(code) || tunnelRefused || requestBytes == 0)
        return Failure::NotSent;
    return Failure::NoResponse;
}

// From the 10th character up to the next CR LF: '200 OK' of 'HTTP/1.1 200 OK'.
Text CutStatusText(const Text& headerBlock)
{
    if (headerBlock.size() < 10)
        return {};
    const size_t end = headerBlock.find("\r\n", 9);
    return end == Text::npos ? Text() : headerBlock.substr(9, end - 9);
}

// Basic credentials, used only when both name and password are given; libcurl copies the
// texts it is handed.
bool SetBasicCredentials(CurlHandle& curl, CURLoption authOption, CURLoption nameOption,
                         CURLoption passwordOption, const Text& name, const Text& password)
{
    if (name.empty() || password.empty())
        return true;
    return curl.Set(authOption, long(CURLAUTH_BASIC))
        && curl.Set(nameOption, GbkToUtf8(name).c_str())
        && curl.Set(passwordOption, GbkToUtf8(password).c_str());
}

// The steps over the final response head (status, cookies, redirect target), then the body
// and the page text.
Text TakeResponse(const ResponseCapture& response, Text* sendCookies, Text* returnedCookies,
                  Text* returnedHeaders, Text* location, Text* statusText, Bytes* returnedBody,
                  const EventPump& pumpEvents)
{
    Text block = TextFromBytes(response.Head());
    if (statusText)
        *statusText = CutStatusText(block);
    Text cookies = CollectResponseCookies(block);
    for (const Text& line : SplitText(block, "\r\n")) {
        if (location && StartsWithIgnoringAsciiCase(line, "Location: "))
            *location = line.substr(10);
        PumpEvents(pumpEvents);
    }
    if (sendCookies)
        MergeCookies(*sendCookies, cookies);
    if (returnedHeaders)
        *returnedHeaders = block;
    if (returnedCookies)
        *returnedCookies = cookies;
    if (returnedBody)
        *returnedBody = response.Body();
    return DecodePageText(response.Body(), pumpEvents);
}

} // namespace

Text FetchPage(const Text& url, int method, const Text& postText, Text* sendCookies,
               Text* returnedCookies, const Text& headers, Text* returnedHeaders, bool noRedirect,
               const Text& userName, const Text& password, const Text& proxy,
               const Text& proxyUserName, const Text& proxyPassword, int timeoutSeconds,
               Text* location, Text* statusText, Bytes* returnedBody,
               const EventPump& pumpEvents)
{
    const auto fail = [&](Failure failure) {
        if (statusText)
            *statusText = FailureText(failure);
        if (PumpsAfterFailure(failure))
            PumpEvents(pumpEvents);
        return Text();
    };

    if (!InitCurl())
        return fail(Failure::NoService);
    const std::optional<PreparedUrl> address = PrepareHttpUrl(url);
    if (!address)
        return fail(Failure::BadUrl);

    CurlHandle curl;
    if (!curl || !curl.Set(CURLOPT_NOSIGNAL, 1L)
        || !curl.Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1))
        || !curl.Set(CURLOPT_PROTOCOLS_STR, "http,https")
        || !LimitRedirectProtocols(curl, address->secure)
        || !curl.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L))
        return fail(Failure::NoSession);
    // Every request goes through the named proxy; without one, none is used at all, also
    // none that the environment names.
    const std::string proxyUtf8 = GbkToUtf8(proxy);
    if (!curl.Set(CURLOPT_PROXY, proxyUtf8.c_str())
        || (!proxy.empty() && !curl.Set(CURLOPT_NOPROXY, "")))
        return fail(Failure::NoSession);

    if (!curl.Set(CURLOPT_URL, address->url.c_str()))
        return fail(Failure::NoConnection);

    const std::string verb = ChooseVerb(method);
    if (!SetMethod(curl, verb, postText))
        return fail(Failure::NoRequest);

    // t bounds the connect and every wait for data, never the whole transfer.
    CurlStallGuard stallGuard;
    stallGuard.stallMs = timeoutSeconds > 0 ? long(timeoutSeconds) * 1000 : 30000;
    if (!curl.Set(CURLOPT_CONNECTTIMEOUT_MS, stallGuard.stallMs) || !stallGuard.InstallOn(curl))
        return fail(Failure::NoTimeouts);

    if (!SetBasicCredentials(curl, CURLOPT_HTTPAUTH, CURLOPT_USERNAME, CURLOPT_PASSWORD,
                             userName, password)
        || !SetBasicCredentials(curl, CURLOPT_PROXYAUTH, CURLOPT_PROXYUSERNAME,
                                CURLOPT_PROXYPASSWORD, proxyUserName, proxyPassword))
        return fail(Failure::NoCredentials);

    // libcurl's own cookie store stays off whether or not cookies are given: the Cookie line
    // of the header block is the only one sent, also on the legs of a redirect chain (the
    // store would add a second Cookie line there). Cookies live only in the caller's text.

    // A HEAD that carries a body ends at its first final answer (libcurl would wait for a
    // body after it); it is not redirected.
    const bool headWithBody = verb == "HEAD" && !postText.empty();
    const bool follows = !noRedirect && !headWithBody;
    if (!curl.Set(CURLOPT_FOLLOWLOCATION, follows ? 1L : 0L)
        || !curl.Set(CURLOPT_MAXREDIRS, kMaxRedirects))
        return fail(Failure::NoRedirectOption);

    const std::optional<std::vector<std::string>> headerLines =
        RequestHeaderLines(BuildRequestHeaderBlock(headers, sendCookies));
    CurlHeaderList headerList;
    if (!headerLines)
        return fail(Failure::NoHeaders);
    for (const std::string& line : *headerLines) {
        if (!headerList.Append(line))
            return fail(Failure::NoHeaders);
    }
    if (!curl.Set(CURLOPT_HTTPHEADER, headerList.Get()))
        return fail(Failure::NoHeaders);

    ResponseCapture response(kMaxBodyBytes, follows);
    if (headWithBody)
        response.StopAtFinalHead();
    if (!response.InstallOn(curl))
        return fail(Failure::NoHeaders);

    const CURLcode code = curl_easy_perform(curl.Get());
    const std::optional<Failure> failure = ClassifyEnd(code, response, curl.Get());
    if (failure && *failure != Failure::ReadFailed)
        return fail(*failure);
    if (failure && statusText)
        *statusText = FailureText(*failure);
    if (!response.HeadComplete())
        return {};

    return TakeResponse(response, sendCookies, returnedCookies, returnedHeaders, location,
                        statusText, returnedBody, pumpEvents);
}

} // namespace zevo
