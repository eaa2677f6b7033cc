// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/http_address.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <curl/curl.h>

#include "text/ascii_case.h"
#include "text/codepage.h"
#include "web/curl_handle.h"

namespace zevo {
namespace {

// Lets unique_ptr release the parsed URL handle with curl_url_cleanup on each early return below.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// Strings that curl_url_get hands out belong to libcurl and are released with curl_free.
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
        // Space, control bytes, DEL and every byte from 0x80 up become %XX from their high and low
        // nibbles, so byte 0xE4 turns into "%E4"; '%' itself passes unchanged.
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

} // namespace

std::optional<PreparedUrl> PrepareHttpUrl(const Text& address, AddressForm form)
{
    const bool assembled = form == AddressForm::Assembled;
    // An assembled address is taken byte for byte, while program text is converted to UTF-8 first.
    const std::string text = assembled ? address : GbkToUtf8(address);
    const size_t schemeEnd = text.find("://");
    if (text.empty() || schemeEnd == std::string::npos)
        return std::nullopt;
    const std::string_view scheme = std::string_view(text).substr(0, schemeEnd);
    const bool secure = EqualsIgnoringAsciiCase(scheme, "https");
    if (!secure && !EqualsIgnoringAsciiCase(scheme, "http"))
        return std::nullopt;

    // The authority ends at the first '/', '?' or '#' after "://"; npos means the whole rest is
    // authority.
    const size_t authorityEnd = text.find_first_of("/?#", schemeEnd + 3);
    const bool hasPath =
        assembled || (authorityEnd != std::string::npos && text[authorityEnd] == '/');
    if (authorityEnd == schemeEnd + 3)
        return std::nullopt; // no host: libcurl would take the path for one
    std::string escaped = text.substr(0, authorityEnd);
    if (authorityEnd != std::string::npos) {
        const std::string_view rest = std::string_view(text).substr(authorityEnd);
        escaped += assembled ? std::string(rest) : EscapeUnsafeBytes(rest);
    }

    if (!InitCurl())
        return std::nullopt;
    UrlPtr parsed(curl_url());
    // For assembled addresses libcurl does the escaping itself; program text is already escaped
    // and is parsed with no flags.
    const unsigned int flags = assembled ? CURLU_ALLOW_SPACE | CURLU_URLENCODE : 0;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, escaped.c_str(), flags) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return std::nullopt;
    const CurlString hostText(host);
    // A host that parses as empty is refused too.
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
    // CURLU_DEFAULT_PORT fills in 443 or 80 when the address names no port, so port is always set
    // on success.
    if (curl_url_get(parsed.get(), CURLUPART_URL, &full, 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return std::nullopt;
    const CurlString fullText(full);
    const CurlString portText(port);
    return PreparedUrl{std::string(fullText.get()), secure,
                       std::strtol(portText.get(), nullptr, 10)};
}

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

} // namespace zevo
