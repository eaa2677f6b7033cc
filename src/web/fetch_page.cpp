// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/fetch_page.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii_case.h"
#include "text/gbk.h"
#include "web/cookies.h"
#include "web/http_exchange.h"
#include "web/page_decoding.h"
#include "web/request_headers.h"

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
//  711  no connection (refused, port 0, name or proxy not resolved, connect time-out, TLS
//       failure) or the request could not be sent;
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
    case Failure::NoService:
        return Gbk("700 当前系统不支持WinHttp服务!");
    case Failure::BadUrl:
        return Gbk("701 解析URL地址失败!");
    case Failure::NoSession:
        return Gbk("702 创建WinHttp会话失败!");
    case Failure::NoConnection:
        return Gbk("703 创建WinHttp连接失败!");
    case Failure::NoRequest:
        return Gbk("704 创建WinHttp请求失败!");
    case Failure::NoTimeouts:
        return Gbk("705 设置超时时间失败!");
    case Failure::NoCredentials:
        return Gbk("707 设置代理凭证失败!");
    case Failure::NoRedirectOption:
        return Gbk("709 重定向设置失败!");
    case Failure::NoHeaders:
        return Gbk("710 设置协议头失败!");
    case Failure::NotSent:
        return Gbk("711 发送请求失败!");
    case Failure::NoResponse:
        return Gbk("712 服务器未响应!");
    case Failure::ReadFailed:
        return Gbk("713 读取数据失败!");
    }
    return {};
}

constexpr Failure kFailures[] = {
    Failure::NoService, Failure::BadUrl,     Failure::NoSession,     Failure::NoConnection,
    Failure::NoRequest, Failure::NoTimeouts, Failure::NoCredentials, Failure::NoRedirectOption,
    Failure::NoHeaders, Failure::NotSent,    Failure::NoResponse,    Failure::ReadFailed,
};

// After these failures pending window events are processed before the call ends.
bool PumpsAfterFailure(Failure failure)
{
    const int number = static_cast<int>(failure);
    return (number >= 700 && number <= 705) || (number >= 710 && number <= 712);
}

const char* ChooseVerb(int method)
{
    switch (method) {
    case 1:
        return "POST";
    case 2:
        return "HEAD";
    case 3:
        return "PUT";
    default:
        return "GET";
    }
}

// The failure text an exchange's end amounts to; none when it may go on to the response head.
std::optional<Failure> FailureOf(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::None:
        return std::nullopt;
    case HttpFailure::NoLibrary:
        return Failure::NoService;
    case HttpFailure::BadAddress:
        return Failure::BadUrl;
    case HttpFailure::SessionRefused:
        return Failure::NoSession;
    case HttpFailure::AddressRefused:
        return Failure::NoConnection;
    case HttpFailure::MethodRefused:
        return Failure::NoRequest;
    case HttpFailure::LimitsRefused:
        return Failure::NoTimeouts;
    case HttpFailure::CredentialsRefused:
        return Failure::NoCredentials;
    case HttpFailure::RedirectsRefused:
        return Failure::NoRedirectOption;
    case HttpFailure::HeadersRefused:
        return Failure::NoHeaders;
    case HttpFailure::NotSent:
        return Failure::NotSent;
    case HttpFailure::NoResponse:
        return Failure::NoResponse;
    case HttpFailure::BrokeOff:
        return Failure::ReadFailed;
    }
    return Failure::NoSession;
}

// Basic credentials, used only when both name and password are given.
std::optional<BasicCredentials> BasicLogin(const Text& name, const Text& password)
{
    if (name.empty() || password.empty())
        return std::nullopt;
    return BasicCredentials{GbkToUtf8(name), GbkToUtf8(password)};
}

// From the 10th character up to the next CR LF: '200 OK' of 'HTTP/1.1 200 OK'.
Text CutStatusText(const Text& headerBlock)
{
    if (headerBlock.size() < 10)
        return {};
    const size_t end = headerBlock.find("\r\n", 9);
    return end == Text::npos ? Text() : headerBlock.substr(9, end - 9);
}

// The target of the last "Location: " line of `block` into `location`, when one is there;
// pending window events run after each line.
void ReadLocation(const Text& block, Text* location, const EventPump& pumpEvents)
{
    for (const Text& line : SplitText(block, "\r\n")) {
        if (location && StartsWithIgnoringAsciiCase(line, "Location: "))
            *location = line.substr(10);
        PumpEvents(pumpEvents);
    }
}

} // namespace

bool IsFetchFailureText(const Text& statusText)
{
    for (const Failure failure : kFailures) {
        if (statusText == FailureText(failure))
            return true;
    }
    return false;
}

Text FetchPage(const Text& url, int method, const Text& postText, Text* sendCookies,
               Text* returnedCookies, const Text& headers, Text* returnedHeaders, bool noRedirect,
               const Text& userName, const Text& password, const Text& proxy,
               const Text& proxyUserName, const Text& proxyPassword, int timeoutSeconds,
               Text* location, Text* statusText, Bytes* returnedBody, const EventPump& pumpEvents)
{
    const auto fail = [&](Failure failure) {
        if (statusText)
            *statusText = FailureText(failure);
        if (PumpsAfterFailure(failure))
            PumpEvents(pumpEvents);
        return Text();
    };

    HttpRequest request;
    request.address = url;
    request.onlyHttp11 = true;
    // Every request goes through the named proxy; without one, through the program's (the
    // settings file's, else the environment's; none when nothing names one).
    if (!proxy.empty())
        request.proxy = GbkToUtf8(proxy);
    request.verb = ChooseVerb(method);
    request.body = postText;
    // t bounds the connect and every wait for data, never the whole transfer; left out, the
    // exchange's connect time stands for both.
    if (timeoutSeconds > 0)
        request.connectMs = long(timeoutSeconds) * 1000;
    request.stallMs = request.connectMs;
    request.serverLogin = BasicLogin(userName, password);
    request.proxyLogin = BasicLogin(proxyUserName, proxyPassword);
    // libcurl's own cookie store stays off whether or not cookies are given: the Cookie line
    // of the header block is the only one sent, also on the legs of a redirect chain (the
    // store would add a second Cookie line there). Cookies live only in the caller's text.
    request.followRedirects = !noRedirect;
    request.headerLines = RequestHeaderLines(BuildRequestHeaderBlock(headers, sendCookies));

    HttpResult response = PerformHttpExchange(request);
    const std::optional<Failure> failure = FailureOf(response.failure);
    if (failure && *failure != Failure::ReadFailed)
        return fail(*failure);
    if (failure && statusText)
        *statusText = FailureText(*failure);
    if (!response.headComplete)
        return {};

    // The final head: status, cookies, redirect target; then the body and the page text.
    Text block = TextFromBytes(response.head);
    if (statusText)
        *statusText = CutStatusText(block);
    Text cookies = CollectResponseCookies(block);
    ReadLocation(block, location, pumpEvents);
    if (sendCookies)
        MergeCookies(*sendCookies, cookies);
    if (returnedHeaders)
        *returnedHeaders = block;
    if (returnedCookies)
        *returnedCookies = cookies;
    if (returnedBody)
        *returnedBody = response.body;
    return DecodePageText(response.body, pumpEvents);
}

} // namespace zevo
