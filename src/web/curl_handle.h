#pragma once

// Small libcurl pieces beneath the HTTP exchange: owning wrappers for the easy handle and
// header lists, the preparation of an address for libcurl, the redirect rules, and a guard
// that gives up a transfer once no byte has moved for a while (a wait time, not a limit on
// the whole).

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "text/text_types.h"

namespace zevo {

// curl_global_init, once per process, safe from any thread. False when it failed.
bool InitCurl();

// Owns one easy handle. Movable, not copyable.
class CurlHandle {
public:
    CurlHandle();  // initialises libcurl first; Get() is null when that or the handle failed
    ~CurlHandle();
    CurlHandle(CurlHandle&& other) noexcept;
    CurlHandle& operator=(CurlHandle&& other) noexcept;
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // curl_easy_setopt that reports success.
    template <typename Value>
    bool Set(CURLoption option, Value value)
    {
        return curl_easy_setopt(m_handle, option, value) == CURLE_OK;
    }

    // Stops the transfer before it sends a request in the clear once one of its requests
    // (the first or a redirect's) went out over https, and before it connects anywhere
    // (a proxy included) or sends anything for a request that names port 0.
    bool GuardEachRequest();

    // What the handle's request check remembers; at a fixed address while the handle moves.
    struct SecureTrail {
        CURL* handle = nullptr;
        bool sawSecure = false;
    };

private:
    CURL* m_handle = nullptr;
    std::unique_ptr<SecureTrail> m_secureTrail;
};

// Owns a curl_slist of header lines. Must outlive the transfer that uses it.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    bool Append(const std::string& line);
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

// An address made ready for libcurl: only http and https addresses qualify, bytes outside
// printable ASCII in the path and query are percent-escaped, any user name or password in it
// is removed.
struct PreparedUrl {
    std::string url;
    bool secure = false;
    long port = 0;  // the port the address names, else the scheme's
};
// How an address is read.
enum class AddressForm {
    // A program text as the caller wrote it: converted to UTF-8, every byte outside printable
    // ASCII escaped as %XX. With no path it asks for "/" alone: its query (and fragment) is
    // dropped.
    ProgramText,
    // Assembled by the caller from host, port and path: the bytes as they stand, escaped as
    // libcurl escapes them (a space in the query becomes '+'); control bytes refuse it.
    Assembled,
};
std::optional<PreparedUrl> PrepareHttpUrl(const Text& address,
                                          AddressForm form = AddressForm::ProgramText);

// The redirects a transfer may follow: http and https, but from a secure address only
// https, and after any secure leg of the chain (http to https to http) none in the clear,
// so that nothing travels unencrypted once a request went out encrypted.
bool LimitRedirectProtocols(CurlHandle& curl, bool secure);

// Progress callback state that stops a transfer when neither download nor upload has moved
// for `stallMs`, or once `cancelled` reads true. Install with InstallOn.
struct CurlStallGuard {
    long stallMs = 30000;
    const std::atomic<bool>* cancelled = nullptr;
    CURL* handle = nullptr;
    curl_off_t lastCount = -1;
    std::chrono::steady_clock::time_point lastMove{};

    bool InstallOn(CurlHandle& handle);
};

} // namespace zevo
