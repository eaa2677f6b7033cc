#include "web/fetch_page_inet.h"

// No CR or LF goes out but the line ends written here: the caller's header lines are cut at
// their first lone CR or LF, the Cookie line at its first CR or LF; the rest is dropped.

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "text/text_helpers.h"
#include "web/cookies.h"
#include "web/curl_handle.h"
#include "web/request_headers.h"

namespace zevo {

namespace {

const Text kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const Text kCrLf = "\r\n";

// The response header block must fit this buffer together with its terminating zero;
// otherwise the caller gets this many blanks instead.
constexpr std::size_t kHeaderBufferSize = 5000;

// A body beyond this size is cut here and the transfer stopped: the only caller reads a
// one-line address, and nothing may exhaust memory on a hostile answer.
constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;

// libcurl has no platform defaults to fall back on, so these stand in for them: a minute to
// connect, and a transfer that moves no byte for a minute is given up. There is no limit on
// the total time, so a slow but living download still completes.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStalledSeconds = 60;
constexpr long kMaxRedirects = 10;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

bool IsLeadByte(char byte)
{
    return static_cast<unsigned char>(byte) >= 0x80;
}

// ASCII letters lower-cased; both bytes of a GBK character kept as they are.
Text LowerAscii(const Text& text)
{
    Text lower = text;
    for (std::size_t pos = 0; pos < lower.size(); ++pos) {
        if (IsLeadByte(lower[pos]))
            ++pos;
        else if (lower[pos] >= 'A' && lower[pos] <= 'Z')
            lower[pos] = static_cast<char>(lower[pos] - 'A' + 'a');
    }
    return lower;
}

bool StartsWith(const Text& text, const Text& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const Text& text, const Text& marker, bool ignoreCase = false)
{
    return !text.empty() && FindText(text, marker, 1, ignoreCase) != -1;
}

// The user agent: the value of the caller's User-Agent line, or the default one.
Text PickAgent(const Text& headers)
{
    if (!Contains(headers, "User-Agent:", true))
        return kDefaultAgent;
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
    const auto append = [&headers](const Text& line) {
        if (!headers.empty())
            headers += kCrLf;
        headers += line;
    };
    if (!Contains(headers, "Accept:"))
        append("Accept: */*");
    if (!Contains(headers, "Referer:"))
        append("Referer: " + url);
    if (!Contains(headers, "Accept-Language:"))
        append("Accept-Language: zh-cn");
    if (!Contains(headers, "Content-Type:"))
        append("Content-Type: application/x-www-form-urlencoded");
    if (sendCookies != nullptr && !sendCookies->empty())
        append(CutAtLineBreak(Contains(*sendCookies, "Cookie:") ? *sendCookies
                                                                : "Cookie: " + *sendCookies));
}

// The header text, already cut at its line breaks, goes out line by line. The blank entries
// at the end keep libcurl from adding an Expect or Proxy-Connection line of its own.
void FillHeaderList(CurlHeaderList& list, const Text& headers)
{
    for (const Text& line : SplitText(headers, kCrLf))
        list.Append(line);
    list.Append("Expect:");
    list.Append("Proxy-Connection:");
}

// The address libcurl connects to, assembled from the pieces the request is made of.
// Spaces and bytes outside ASCII are percent-encoded; anything else malformed fails.
// Port 0 (an address such as "http://h:/p") asks for the scheme's default port.
UrlHandle ParseRequestUrl(const Text& url, bool secure)
{
    const int port = UrlPort(url) != 0 ? UrlPort(url) : secure ? 443 : 80;
    const Text address = Text(secure ? "https://" : "http://") + UrlHost(url) + ":" +
                         std::to_string(port) + UrlPath(url);
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, address.c_str(),
                                CURLU_ALLOW_SPACE | CURLU_URLENCODE) != CURLUE_OK)
        return nullptr;
    return handle;
}

// What one transfer delivers: the body and the header block of the last response.
struct Reception {
    Bytes body;
    Text headerBlock;
    bool headerComplete = false;
    bool headerTooLong = false;
    // Set for a HEAD that carries a body: libcurl then sends it as a POST under another
    // name and would wait for a response body that a HEAD answer never has.
    bool stopAfterHeaders = false;
};

// An interim answer (1xx) is followed by the real one.
bool IsInterimResponse(const Text& headerBlock)
{
    const std::size_t space = headerBlock.find(' ');
    return space != Text::npos && space + 1 < headerBlock.size() && headerBlock[space + 1] == '1';
}

bool IsStatusLine(std::string_view line)
{
    return LowerAscii(Text(line.substr(0, 5))) == "http/";
}

std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* reception = static_cast<Reception*>(context);
    const std::size_t length = size * count;
    const std::size_t room = kMaxBodyBytes - reception->body.size();
    reception->body.append(data, std::min(length, room));
    return length <= room ? length : 0;
}

// Keeps the header block of the newest response only (redirects and interim answers come
// first), each line ending in CR LF and the block in a blank line.
std::size_t ReceiveHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* reception = static_cast<Reception*>(context);
    const std::size_t length = size * count;
    // Trailer fields after a chunked body belong to the answer already taken.
    if (reception->headerComplete && !IsStatusLine(std::string_view(data, length)))
        return length;
    if (reception->headerComplete) {
        reception->headerBlock.clear();
        reception->headerComplete = false;
        reception->headerTooLong = false;
    }
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (reception->headerBlock.size() + line.size() + 2 >= kHeaderBufferSize)
        reception->headerTooLong = true;
    if (!reception->headerTooLong) {
        reception->headerBlock.append(line);
        reception->headerBlock += kCrLf;
    }
    if (line.empty()) {
        reception->headerComplete = true;
        // Ends the transfer: the header block is all that a HEAD answer holds.
        if (reception->stopAfterHeaders && !IsInterimResponse(reception->headerBlock))
            return 0;
    }
    return length;
}

void SetTransferOptions(CurlHandle& curl, Reception& reception, bool secure, bool noRedirect,
                        const Text& proxy)
{
    CURL* easy = curl.Get();
    LimitRedirectProtocols(curl, secure);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, noRedirect ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    // An explicit proxy (or none) wins over the environment's proxy variables.
    const Text proxyAddress = proxy.empty() ? Text() : "http://" + proxy;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxyAddress.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ReceiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reception);
}

// GET sends no body. POST and HEAD send `body`; a HEAD never waits for a response body.
void SetMethodAndBody(CURL* easy, Reception& reception, int method, const Bytes& body)
{
    if (method == 0) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (method == 2 && body.empty()) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    if (method == 2) {
        // libcurl's own HEAD drops the body, so the verb is renamed instead. Its first final
        // answer ends the transfer, which also means a redirect is not followed here.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "HEAD");
        reception.stopAfterHeaders = true;
    }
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
                    Text* returnedCookies, Text* headers, Text* returnedHeaders,
                    bool noRedirect, Bytes* postBytes, const Text& proxy)
{
    if (method < 0 || method > 2)
        method = 0;
    const bool secure = LowerAscii(url.substr(0, 8)) == "https://";
    // Lone line breaks in the caller's lines never reach the wire (see request_headers.h);
    // `headers` then reports the lines as they were sent.
    Text headerText = headers != nullptr ? CutLinesAtLoneBreaks(*headers) : Text();
    const Text agent = PickAgent(headerText);

    // Declared before the handle that uses them, so that they outlive it.
    const UrlHandle requestUrl = ParseRequestUrl(url, secure);
    CurlHeaderList headerList;
    Reception reception;
    Bytes body;
    CurlHandle easy;
    if (!easy || !requestUrl)
        return {};
    easy.Set(CURLOPT_CURLU, requestUrl.get());

    // From here on the request exists, and the caller's variables are written.
    AddDefaultHeaders(headerText, url, sendCookies);
    if (headers != nullptr)
        *headers = headerText;
    FillHeaderList(headerList, headerText);
    easy.Set(CURLOPT_HTTPHEADER, headerList.Get());
    easy.Set(CURLOPT_USERAGENT, agent.c_str());

    body = postBytes != nullptr ? *postBytes : Bytes();
    if (method != 0) {
        if (body.empty())
            body = postText;
        if (postBytes != nullptr)
            *postBytes = body;
    }
    SetMethodAndBody(easy.Get(), reception, method, body);
    SetTransferOptions(easy, reception, secure, noRedirect, proxy);
    // Failures are not reported: whatever arrived is what the caller gets.
    curl_easy_perform(easy.Get());

    Text headerBlock = reception.headerComplete && !reception.headerTooLong
                           ? reception.headerBlock
                           : Text(kHeaderBufferSize, ' ');
    Text cookies = CollectResponseCookies(headerBlock);
    if (sendCookies != nullptr)
        cookies = MergeCookies(*sendCookies, cookies);
    if (returnedHeaders != nullptr)
        *returnedHeaders = headerBlock;
    if (returnedCookies != nullptr)
        *returnedCookies = cookies;
    return std::move(reception.body);
}

Text FetchText(const Text& url)
{
    return TextFromBytes(FetchPageInet(url));
}

Text UrlHost(const Text& url, bool keepPort)
{
    Text text = LowerAscii(url);
    if (text.empty() || text.back() != '/')
        text += '/';
    Text host;
    if (StartsWith(text, "https://")) {
        host = ExtractBetween(text, "https://", "/");
    } else {
        if (!Contains(text, "http://"))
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
    return LowerAscii(url.substr(0, 5)) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url)
{
    // The host is looked for behind the scheme: a short host such as "h" or "tp" would
    // otherwise be found inside "http://" and the path taken from there.
    const Text lower = LowerAscii(url);
    const int hostFrom = StartsWith(lower, "https://") ? 9 : StartsWith(lower, "http://") ? 8 : 1;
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
