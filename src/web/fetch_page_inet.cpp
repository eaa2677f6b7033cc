// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/fetch_page_inet.h"

// No CR or LF goes out but the line ends written here: the caller's header lines are cut at
// their first lone CR or LF, the Cookie line at its first CR or LF; the rest is dropped.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "text/ascii_case.h"
#include "text/gbk_chars.h"
#include "text/text_helpers.h"
#include "web/cookies.h"
#include "web/http_exchange.h"
#include "web/request_headers.h"

namespace zevo {

namespace {

const Text kCrLf = "\r\n";

// The response header block must fit this buffer together with its terminating zero;
// otherwise the caller gets this many blanks instead.
constexpr std::size_t kHeaderBufferSize = 5000;

// The user agent: the value of the caller's User-Agent line, or the default one.
Text PickAgent(const Text& headers)
{
    if (!ContainsText(headers, "User-Agent:", true))
        return Text(kInetUserAgent);
    Text agent = TrimSpaces(ExtractBetween(headers + kCrLf, "User-Agent:", kCrLf));
    if (agent.empty())
        agent = TextAfterColon(headers);
    // The agent becomes a request line of its own; a line break in it would smuggle
    // further header lines into the request.
    agent.resize(std::min(agent.find_first_of("\r\n"), agent.size()));
    return agent;
}

// Completes the caller's header lines with the defaults every request carries.
void AddDefaultHeaders(Text& headers, const Text& url, const Text* sendCookies)
{
    const DefaultHeaderLine defaults[] = {
        {"Accept:", false, "Accept: */*"},
        {"Referer:", false, "Referer: " + url},
        {"Accept-Language:", false, "Accept-Language: zh-cn"},
        {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded"},
    };
    headers = AddMissingHeaderLines(headers, defaults);
    if (sendCookies != nullptr && !sendCookies->empty())
        AppendHeaderLine(headers, CutAtLineBreak(ContainsText(*sendCookies, "Cookie:")
                                                     ? *sendCookies
                                                     : "Cookie: " + *sendCookies));
}

// The header text, already cut at its line breaks, goes out line by line. The blank entries
// at the end keep libcurl from adding an Expect or Proxy-Connection line of its own.
std::vector<std::string> HeaderLines(const Text& headers)
{
    std::vector<std::string> lines = SplitText(headers, kCrLf);
    lines.push_back("Expect:");
    lines.push_back("Proxy-Connection:");
    return lines;
}

// The address connected to, assembled from the pieces the request is made of; its bytes
// go out as they stand. Port 0 (as in "http://h:/p") asks for the scheme's default port.
Text RequestAddress(const Text& url, bool secure)
{
    const int port = UrlPort(url) != 0 ? UrlPort(url) : secure ? 443 : 80;
    return Text(secure ? "https://" : "http://") + UrlHost(url) + ":" + std::to_string(port)
           + UrlPath(url);
}

// Leading decimal digits as a number, saturating; 0 when there are none.
int LeadingNumber(const Text& text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

} // namespace

Bytes FetchPageInet(const Text& url, int method, const Text& postText, Text* sendCookies,
                    Text* returnedCookies, Text* headers, Text* returnedHeaders, bool noRedirect,
                    Bytes* postBytes, const Text& proxy)
{
    if (method < 0 || method > 2)
        method = 0;
    const bool secure = StartsWithIgnoringAsciiCase(url, "https://");
    // Lone line breaks in the caller's lines never reach the wire (see request_headers.h);
    // `headers` then reports the lines as they were sent.
    Text headerText = headers != nullptr ? CutLinesAtLoneBreaks(*headers) : Text();
    const Text agent = PickAgent(headerText);
    AddDefaultHeaders(headerText, url, sendCookies);
    Bytes body = postBytes != nullptr ? *postBytes : Bytes();
    if (method != 0 && body.empty())
        body = postText;

    HttpRequest request;
    request.address = RequestAddress(url, secure);
    request.addressForm = AddressForm::Assembled;
    request.onlyHttp11 = true;
    // An explicit proxy (host and port: an HTTP proxy) wins over the program's; without one,
    // the program's (the settings file's, else the environment's; none when nothing names one).
    if (!proxy.empty())
        request.proxy = proxy.find("://") == Text::npos ? "http://" + proxy : proxy;
    // GET sends no body. POST and HEAD send `body`; a HEAD never waits for a response body.
    request.verb = method == 1 ? "POST" : method == 2 ? "HEAD" : "GET";
    if (method != 0)
        request.body = body;
    // Without a time-out argument this fetcher has always left the waits to its platform
    // stack; a minute to connect stands in for that stack's own, twice the exchange's.
    request.connectMs = 60000;
    request.followRedirects = !noRedirect;
    request.headerLines = HeaderLines(headerText);
    request.userAgent = agent;
    // Failures after the request was set up are not reported: whatever arrived is what the
    // caller gets.
    HttpResult response = PerformHttpExchange(request);
    if (EndedBeforeTransfer(response.failure))
        return {};

    // From here on the request exists, and the caller's variables are written.
    if (headers != nullptr)
        *headers = headerText;
    if (postBytes != nullptr && method != 0)
        *postBytes = body;
    Text headerBlock = response.headComplete && response.head.size() < kHeaderBufferSize
                           ? response.head
                           : Text(kHeaderBufferSize, ' ');
    Text cookies = CollectResponseCookies(headerBlock);
    if (sendCookies != nullptr)
        cookies = MergeCookies(*sendCookies, cookies);
    if (returnedHeaders != nullptr)
        *returnedHeaders = headerBlock;
    if (returnedCookies != nullptr)
        *returnedCookies = cookies;
    return std::move(response.body);
}

Text FetchText(const Text& url)
{
    return TextFromBytes(FetchPageInet(url));
}

Text UrlHost(const Text& url, bool keepPort)
{
    Text text = gbk::LowerAsciiLetters(url);
    if (text.empty() || text.back() != '/')
        text += '/';
    Text host;
    if (StartsWithIgnoringAsciiCase(text, "https://")) {
        host = ExtractBetween(text, "https://", "/");
    } else {
        if (!ContainsText(text, "http://"))
            text = "http://" + text;
        host = ExtractBetween(text, "http://", "/");
    }
    if (!keepPort) {
        const int colon = FindText(host, ":");
        if (colon != -1)
            host.resize(static_cast<std::size_t>(colon - 1));
    }
    return host;
}

int UrlPort(const Text& url)
{
    const Text host = UrlHost(url, true);
    const std::size_t colon = host.rfind(':');
    if (colon != Text::npos)
        return LeadingNumber(host.substr(colon + 1));
    return StartsWithIgnoringAsciiCase(url, "https") ? 443 : 80;
}

Text UrlPath(const Text& url)
{
    // The host is looked for behind the scheme: a short host such as "h" or "tp" would
    // otherwise be found inside "http://" and the path taken from there.
    const int hostFrom = StartsWithIgnoringAsciiCase(url, "https://")  ? 9
                         : StartsWithIgnoringAsciiCase(url, "http://") ? 8
                                                                       : 1;
    const int hostAt = url.empty() ? -1 : FindText(url, UrlHost(url), hostFrom, true);
    const int slash = url.empty() ? -1 : FindText(url, "/", hostAt == -1 ? 1 : hostAt, true);
    if (slash == -1)
        return "/";
    return url.substr(static_cast<std::size_t>(slash - 1));
}

Text TextAfterColon(const Text& text)
{
    const int colon = text.empty() ? -1 : FindText(text, ":");
    if (colon == -1)
        return {};
    return TrimSpaces(text.substr(static_cast<std::size_t>(colon)));
}

} // namespace zevo
