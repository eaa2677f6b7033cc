#include "web/curl_handle.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/socket.h>

#include "text/ascii_case.h"
#include "text/codepage.h"

namespace zevo {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// libcurl refuses spaces and raw non-ASCII bytes in an address; the platform stacks escape
// them, so they are escaped here the same way.
std::string EscapeUnsafeBytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int OnTransferProgress(void* data, curl_off_t, curl_off_t downloaded, curl_off_t,
                       curl_off_t uploaded)
{
    auto* guard = static_cast<CurlStallGuard*>(data);
    // libcurl calls this also while nothing arrives, about once a second at least.
    if (guard->cancelled && guard->cancelled->load())
        return 1;
    // Header bytes count as movement too; libcurl's counters hold body bytes only.
    long headerBytes = 0;
    curl_easy_getinfo(guard->handle, CURLINFO_HEADER_SIZE, &headerBytes);
    const curl_off_t count = downloaded + uploaded + headerBytes;
    const auto now = std::chrono::steady_clock::now();
    if (count != guard->lastCount) {
        guard->lastCount = count;
        guard->lastMove = now;
        return 0;
    }
    return now - guard->lastMove >= std::chrono::milliseconds(guard->stallMs) ? 1 : 0;
}

// Whether `url` names port 0, which is no port: a proxy would be asked to connect to it.
bool NamesPortZero(const char* url)
{
    UrlPtr parsed(curl_url());
    char* port = nullptr;
    if (!url || !parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_PORT, &port, 0) != CURLUE_OK)
        return false;
    const CurlString portText(port);
    return std::strtol(portText.get(), nullptr, 10) == 0;
}

// Called before each request of a transfer, its connection made: a plain request after a
// secure one is a downgrade by redirect, and goes unsent, as does one to port 0.
int CheckRequestScheme(void* data, char*, char*, int, int)
{
    auto* trail = static_cast<CurlHandle::SecureTrail*>(data);
    const char* url = nullptr;
    curl_easy_getinfo(trail->handle, CURLINFO_EFFECTIVE_URL, &url);
    if (NamesPortZero(url))
        return CURL_PREREQFUNC_ABORT;
    const char* scheme = nullptr;
    curl_easy_getinfo(trail->handle, CURLINFO_SCHEME, &scheme);
    const bool secure = scheme && EqualsIgnoringAsciiCase(scheme, "https");
    if (secure)
        trail->sawSecure = true;
    else if (trail->sawSecure)
        return CURL_PREREQFUNC_ABORT;
    return CURL_PREREQFUNC_OK;
}

// Opens the socket of each new connection, unless the request it serves names port 0: then
// neither the server nor a proxy (for a tunnel either) is connected to on its behalf.
curl_socket_t OpenSocketUnlessPortZero(void* data, curlsocktype, curl_sockaddr* address)
{
    auto* trail = static_cast<CurlHandle::SecureTrail*>(data);
    const char* url = nullptr;
    curl_easy_getinfo(trail->handle, CURLINFO_EFFECTIVE_URL, &url);
    if (NamesPortZero(url))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

bool InitCurl()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

CurlHandle::CurlHandle()
{
    if (InitCurl())
        m_handle = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

CurlHandle::CurlHandle(CurlHandle&& other) noexcept
    : m_handle(other.m_handle), m_secureTrail(std::move(other.m_secureTrail))
{
    other.m_handle = nullptr;
}

CurlHandle& CurlHandle::operator=(CurlHandle&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            curl_easy_cleanup(m_handle);
        m_handle = other.m_handle;
        m_secureTrail = std::move(other.m_secureTrail);
        other.m_handle = nullptr;
    }
    return *this;
}

CurlHeaderList::~CurlHeaderList()
{
    curl_slist_free_all(m_list);
}

bool CurlHeaderList::Append(const std::string& line)
{
    curl_slist* longer = curl_slist_append(m_list, line.c_str());
    if (!longer)
        return false;
    m_list = longer;
    return true;
}

std::optional<PreparedUrl> PrepareHttpUrl(const Text& address, AddressForm form)
{
    const bool assembled = form == AddressForm::Assembled;
    const std::string text = assembled ? address : GbkToUtf8(address);
    const size_t schemeEnd = text.find("://");
    if (text.empty() || schemeEnd == std::string::npos)
        return std::nullopt;
    const std::string_view scheme = std::string_view(text).substr(0, schemeEnd);
    const bool secure = EqualsIgnoringAsciiCase(scheme, "https");
    if (!secure && !EqualsIgnoringAsciiCase(scheme, "http"))
        return std::nullopt;

    const size_t authorityEnd = text.find_first_of("/?#", schemeEnd + 3);
    const bool hasPath =
        assembled || (authorityEnd != std::string::npos && text[authorityEnd] == '/');
    if (authorityEnd == schemeEnd + 3)
        return std::nullopt;  // no host: libcurl would take the path for one
    std::string escaped = text.substr(0, authorityEnd);
    if (authorityEnd != std::string::npos) {
        const std::string_view rest = std::string_view(text).substr(authorityEnd);
        escaped += assembled ? std::string(rest) : EscapeUnsafeBytes(rest);
    }

    if (!InitCurl())
        return std::nullopt;
    UrlPtr parsed(curl_url());
    const unsigned int flags = assembled ? CURLU_ALLOW_SPACE | CURLU_URLENCODE : 0;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, escaped.c_str(), flags) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return std::nullopt;
    const CurlString hostText(host);
    if (!hostText || hostText.get()[0] == '\0')
        return std::nullopt;

    // Credentials written into the address play no part, and a fragment never travels.
    curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(parsed.get(), CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0);
    if (!hasPath) {
        curl_url_set(parsed.get(), CURLUPART_PATH, "/", 0);
        curl_url_set(parsed.get(), CURLUPART_QUERY, nullptr, 0);
    }
    char* full = nullptr;
    char* port = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_URL, &full, 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return std::nullopt;
    const CurlString fullText(full);
    const CurlString portText(port);
    return PreparedUrl{std::string(fullText.get()), secure, std::strtol(portText.get(), nullptr, 10)};
}

bool CurlHandle::GuardEachRequest()
{
    if (!m_handle)
        return false;
    m_secureTrail = std::make_unique<SecureTrail>(SecureTrail{m_handle, false});
    return Set(CURLOPT_PREREQFUNCTION, &CheckRequestScheme)
        && Set(CURLOPT_PREREQDATA, static_cast<void*>(m_secureTrail.get()))
        && Set(CURLOPT_OPENSOCKETFUNCTION, &OpenSocketUnlessPortZero)
        && Set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(m_secureTrail.get()));
}

bool LimitRedirectProtocols(CurlHandle& curl, bool secure)
{
    return curl.Set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https")
        && curl.GuardEachRequest();
}

bool CurlStallGuard::InstallOn(CurlHandle& curl)
{
    handle = curl.Get();
    lastCount = -1;
    return curl.Set(CURLOPT_XFERINFOFUNCTION, &OnTransferProgress)
        && curl.Set(CURLOPT_XFERINFODATA, static_cast<void*>(this))
        && curl.Set(CURLOPT_NOPROGRESS, 0L);
}

} // namespace zevo
