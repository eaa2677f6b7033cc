// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/http_exchange.h"

#include <chrono>

#include <sys/socket.h>

#include "os/job_threads.h"
#include "text/ascii_case.h"
#include "web/curl_handle.h"
#include "web/program_proxy.h"

namespace zevo {
namespace {

bool IsCustomVerb(const HttpRequest& request)
{
    const bool bodiless = request.body.empty() && (request.verb == "GET" || request.verb == "HEAD");
    return !bodiless && request.verb != "POST";
}

bool IsHeadWithBody(const HttpRequest& request)
{
    return request.verb == "HEAD" && !request.body.empty();
}

bool FollowsRedirects(const HttpRequest& request)
{
    return request.followRedirects && !IsHeadWithBody(request);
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

// One transfer and everything libcurl reads or calls back into while it runs: the handle,
// its header list, the capture of the answer, the guard of each request and the stall
// guard. Neither copied nor moved: libcurl holds pointers into it.
class Transfer {
public:
    Transfer(const HttpRequest& request, const PreparedUrl& url);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Puts the request to libcurl: None, or the option it refused.
    HttpFailure SetUp();
    HttpResult Perform();

private:
    bool SetSession();
    bool SetProxy();
    bool SetMethod();
    bool SetLimits();
    bool SetLogins();
    bool SetRedirects();
    bool SetHeaders();
    HttpFailure ClassifyEnd(CURLcode code) const;
    TransferStop ClassifyStop(CURLcode code) const;
    bool RequestNamesPortZero() const;

    static int OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                          curl_off_t uploaded);
    static int OnRequest(void* self, char*, char*, int, int);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address);

    const HttpRequest& m_request;
    const PreparedUrl m_url;
    CurlHandle m_curl;
    CurlHeaderList m_headerList;
    ResponseCapture m_response;
    // The request guard: whether a request of this transfer went out over https.
    bool m_sawSecure = false;
    // The stall guard: the byte count last seen, and when it last changed.
    curl_off_t m_lastCount = -1;
    std::chrono::steady_clock::time_point m_lastMove{};
    // Which guard stopped the transfer, if one did.
    bool m_stalled = false;
    bool m_cancelled = false;
};

Transfer::Transfer(const HttpRequest& request, const PreparedUrl& url)
    : m_request(request), m_url(url), m_response(request.maxBodyBytes, FollowsRedirects(request))
{
    if (IsHeadWithBody(request))
        m_response.StopAtFinalHead();
    // A 303 asks for a GET of another address, which a custom verb cannot become here.
    if (FollowsRedirects(request) && IsCustomVerb(request) && request.verb != "GET")
        m_response.EndAtSeeOther();
    if (request.bodySink)
        m_response.SendBodyTo(request.bodySink);
}

Transfer::~Transfer()
{
    // The handle goes first, whatever the order of the members: until then libcurl may
    // read the header list and call into the capture and the guards.
    m_curl.Close();
}

HttpFailure Transfer::SetUp()
{
    if (!SetSession())
        return HttpFailure::SessionRefused;
    if (!m_curl.Set(CURLOPT_URL, m_url.url.c_str()))
        return HttpFailure::AddressRefused;
    if (!SetMethod())
        return HttpFailure::MethodRefused;
    if (!SetLimits())
        return HttpFailure::LimitsRefused;
    if (!SetLogins())
        return HttpFailure::CredentialsRefused;
    if (!SetRedirects())
        return HttpFailure::RedirectsRefused;
    if (!SetHeaders() || !m_response.InstallOn(m_curl))
        return HttpFailure::HeadersRefused;
    return HttpFailure::None;
}

// Redirects may lead to http and https, but from a secure address only to https, and after
// any secure leg of the chain (http to https to http) to none in the clear, so that nothing
// travels unencrypted once a request went out encrypted: the request guard stops those.
bool Transfer::SetSession()
{
    return m_curl && m_curl.Set(CURLOPT_NOSIGNAL, 1L)
           && (!m_request.onlyHttp11
               || m_curl.Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)))
           && m_curl.Set(CURLOPT_PROTOCOLS_STR, "http,https")
           && m_curl.Set(CURLOPT_REDIR_PROTOCOLS_STR, m_url.secure ? "https" : "http,https")
           && m_curl.Set(CURLOPT_PREREQFUNCTION, &Transfer::OnRequest)
           && m_curl.Set(CURLOPT_PREREQDATA, static_cast<void*>(this))
           && m_curl.Set(CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket)
           && m_curl.Set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(this))
           && m_curl.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && SetProxy()
           && m_curl.Set(CURLOPT_SSL_VERIFYPEER, 1L) && m_curl.Set(CURLOPT_SSL_VERIFYHOST, 2L)
           && (m_request.caFile.empty() || m_curl.Set(CURLOPT_CAINFO, m_request.caFile.c_str()))
           && (m_request.bufferBytes <= 0 || m_curl.Set(CURLOPT_BUFFERSIZE, m_request.bufferBytes));
}

// The request's own proxy, else the program's, else what the environment names: libcurl
// reads the proxy variables only while no proxy is set on the handle.
bool Transfer::SetProxy()
{
    const std::string proxy = m_request.proxy ? *m_request.proxy : ProgramProxy();
    if (!m_request.proxy && proxy.empty())
        return true;
    const char* named = proxy == kDirectProxy ? "" : proxy.c_str();
    return m_curl.Set(CURLOPT_PROXY, named) && m_curl.Set(CURLOPT_NOPROXY, "");
}

bool Transfer::SetMethod()
{
    if (m_request.verb == "HEAD" && m_request.body.empty())
        return m_curl.Set(CURLOPT_NOBODY, 1L);
    if (m_request.verb == "GET" && m_request.body.empty())
        return m_curl.Set(CURLOPT_HTTPGET, 1L);
    // libcurl keeps a custom verb across redirects; its own HEAD would drop the body.
    const bool ok = m_curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()))
                    && m_curl.Set(CURLOPT_POSTFIELDS, m_request.body.data());
    if (!IsCustomVerb(m_request))
        return ok;
    // libcurl would drop the body of a custom verb after a 301 or 302 as it does a POST's,
    // but send the verb again: a PUT without its body. The body goes with it instead, as
    // after a 307 or 308.
    return ok && m_curl.Set(CURLOPT_CUSTOMREQUEST, m_request.verb.c_str())
           && m_curl.Set(CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
}

bool Transfer::SetLimits()
{
    return m_curl.Set(CURLOPT_CONNECTTIMEOUT_MS, m_request.connectMs)
           && m_curl.Set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress)
           && m_curl.Set(CURLOPT_XFERINFODATA, static_cast<void*>(this))
           && m_curl.Set(CURLOPT_NOPROGRESS, 0L)
           && (m_request.totalMs <= 0 || m_curl.Set(CURLOPT_TIMEOUT_MS, m_request.totalMs));
}

bool Transfer::SetLogins()
{
    const auto setLogin = [this](CURLoption authOption, CURLoption nameOption,
                                 CURLoption passwordOption,
                                 const std::optional<BasicCredentials>& login) {
        return !login
               || (m_curl.Set(authOption, long(CURLAUTH_BASIC))
                   && m_curl.Set(nameOption, login->name.c_str())
                   && m_curl.Set(passwordOption, login->password.c_str()));
    };
    return setLogin(CURLOPT_HTTPAUTH, CURLOPT_USERNAME, CURLOPT_PASSWORD, m_request.serverLogin)
           && setLogin(CURLOPT_PROXYAUTH, CURLOPT_PROXYUSERNAME, CURLOPT_PROXYPASSWORD,
                       m_request.proxyLogin);
}

bool Transfer::SetRedirects()
{
    return m_curl.Set(CURLOPT_FOLLOWLOCATION, FollowsRedirects(m_request) ? 1L : 0L)
           && m_curl.Set(CURLOPT_MAXREDIRS, m_request.maxRedirects);
}

bool Transfer::SetHeaders()
{
    if (!m_request.headerLines)
        return false;
    for (const std::string& line : *m_request.headerLines) {
        if (!m_headerList.Append(line))
            return false;
    }
    return m_curl.Set(CURLOPT_HTTPHEADER, m_headerList.Get())
           && (m_request.userAgent.empty()
               || m_curl.Set(CURLOPT_USERAGENT, m_request.userAgent.c_str()));
}

HttpResult Transfer::Perform()
{
    const CURLcode code = curl_easy_perform(m_curl.Get());
    HttpResult result(ClassifyEnd(code));
    result.stop = ClassifyStop(code);
    curl_easy_getinfo(m_curl.Get(), CURLINFO_RESPONSE_CODE, &result.status);
    result.head = m_response.Head();
    result.headComplete = m_response.HeadComplete();
    result.body = m_response.TakeBody();
    return result;
}

HttpFailure Transfer::ClassifyEnd(CURLcode code) const
{
    if (code == CURLE_OK || m_response.StoppedAtHead())
        return HttpFailure::None;
    if (m_response.BodyCapped() || (m_response.HeadComplete() && !m_response.FollowPending()))
        return HttpFailure::BrokeOff;
    if (m_response.AnyResponse())
        return HttpFailure::NoResponse; // a redirect could not be followed
    long requestBytes = 0;
    long tunnelStatus = 0;
    curl_easy_getinfo(m_curl.Get(), CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(m_curl.Get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    const bool tunnelRefused = tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299);
    if (IsConnectionFailure(code) || tunnelRefused || requestBytes == 0)
        return HttpFailure::NotSent;
    return HttpFailure::NoResponse;
}

TransferStop Transfer::ClassifyStop(CURLcode code) const
{
    if (code == CURLE_OK)
        return TransferStop::None;
    if (m_cancelled)
        return TransferStop::Cancelled;
    if (m_stalled)
        return TransferStop::Stalled;
    switch (code) {
    case CURLE_RECV_ERROR:
        return TransferStop::Reset;
    case CURLE_PARTIAL_FILE:
        return TransferStop::ClosedEarly;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferStop::TimedOut;
    default:
        return TransferStop::Other;
    }
}

bool Transfer::RequestNamesPortZero() const
{
    const char* url = nullptr;
    curl_easy_getinfo(m_curl.Get(), CURLINFO_EFFECTIVE_URL, &url);
    return NamesPortZero(url);
}

// The stall guard: stops the transfer once neither download nor upload has moved for the
// stall time.
int Transfer::OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                         curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(self);
    // libcurl calls this also while nothing arrives, about once a second at least.
    // The job this exchange runs in may be cancelled as well as the request itself.
    if ((transfer->m_request.cancelled && transfer->m_request.cancelled->load())
        || CurrentJobCancelled()) {
        transfer->m_cancelled = true;
        return 1;
    }
    // Header bytes count as movement too; libcurl's counters hold body bytes only.
    long headerBytes = 0;
    curl_easy_getinfo(transfer->m_curl.Get(), CURLINFO_HEADER_SIZE, &headerBytes);
    const curl_off_t count = downloaded + uploaded + headerBytes;
    const auto now = std::chrono::steady_clock::now();
    if (count != transfer->m_lastCount) {
        transfer->m_lastCount = count;
        transfer->m_lastMove = now;
        return 0;
    }
    transfer->m_stalled =
        now - transfer->m_lastMove >= std::chrono::milliseconds(transfer->m_request.stallMs);
    return transfer->m_stalled ? 1 : 0;
}

// The request guard, called before each request of the transfer, its connection made: a
// plain request after a secure one is a downgrade by redirect, and goes unsent, as does one
// to port 0.
int Transfer::OnRequest(void* self, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(self);
    if (transfer->RequestNamesPortZero())
        return CURL_PREREQFUNC_ABORT;
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer->m_curl.Get(), CURLINFO_SCHEME, &scheme);
    const bool secure = scheme && EqualsIgnoringAsciiCase(scheme, "https");
    if (secure)
        transfer->m_sawSecure = true;
    else if (transfer->m_sawSecure)
        return CURL_PREREQFUNC_ABORT;
    return CURL_PREREQFUNC_OK;
}

// Opens the socket of each new connection, unless the request it serves names port 0: then
// neither the server nor a proxy (for a tunnel either) is connected to on its behalf.
curl_socket_t Transfer::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    if (static_cast<Transfer*>(self)->RequestNamesPortZero())
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

bool EndedBeforeTransfer(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::NoLibrary:
    case HttpFailure::BadAddress:
    case HttpFailure::SessionRefused:
    case HttpFailure::AddressRefused:
    case HttpFailure::MethodRefused:
    case HttpFailure::LimitsRefused:
    case HttpFailure::CredentialsRefused:
    case HttpFailure::RedirectsRefused:
    case HttpFailure::HeadersRefused:
        return true;
    case HttpFailure::None:
    case HttpFailure::NotSent:
    case HttpFailure::NoResponse:
    case HttpFailure::BrokeOff:
        return false;
    }
    return false;
}

HttpResult PerformHttpExchange(const HttpRequest& request)
{
    if (!InitCurl())
        return HttpResult(HttpFailure::NoLibrary);
    const std::optional<PreparedUrl> url = PrepareHttpUrl(request.address, request.addressForm);
    if (!url)
        return HttpResult(HttpFailure::BadAddress);
    Transfer transfer(request, *url);
    if (const HttpFailure refused = transfer.SetUp(); refused != HttpFailure::None)
        return HttpResult(refused);
    // Port 0 names no port: nothing is connected to, also no proxy on the request's behalf.
    if (url->port == 0)
        return HttpResult(HttpFailure::NotSent);
    return transfer.Perform();
}

} // namespace zevo
