// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/response_capture.h"

#include <string_view>

#include "text/ascii_case.h"

namespace zevo {
namespace {

// The three digits after the protocol of a status line; 0 when there are none.
int ParseStatusCode(std::string_view head)
{
    const size_t space = head.find(' ');
    if (space == std::string_view::npos || head.size() < space + 4)
        return 0;
    int code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (head[i] < '0' || head[i] > '9')
            return 0;
        code = code * 10 + (head[i] - '0');
    }
    return code;
}

// A header value without the blanks and line ends around it. libcurl hands an empty value
// as the CR it did not strip, which would read as a value of its own.
std::string_view BareValue(std::string_view value)
{
    const size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether the head names a target to follow: libcurl follows no empty Location.
bool HasLocationLine(std::string_view head)
{
    constexpr std::string_view kName = "location:";
    size_t start = 0;
    while ((start = head.find("\r\n", start)) != std::string_view::npos) {
        start += 2;
        const std::string_view line = head.substr(start, head.find("\r\n", start) - start);
        if (StartsWithIgnoringAsciiCase(line, kName)
            && !BareValue(line.substr(kName.size())).empty())
            return true;
    }
    return false;
}

} // namespace

ResponseCapture::ResponseCapture(size_t maxBodyBytes, bool followsRedirects)
    : m_maxBodyBytes(maxBodyBytes), m_followsRedirects(followsRedirects)
{
}

long ArrivingResponse::Status() const
{
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

long long ArrivingResponse::AnnouncedLength() const
{
    curl_off_t announced = -1;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    return announced >= 0 ? static_cast<long long>(announced) : -1;
}

std::vector<std::string> ArrivingResponse::HeaderValues(const char* name) const
{
    std::vector<std::string> values;
    curl_header* header = nullptr;
    if (curl_easy_header(m_curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return values;
    const size_t lines = header->amount;
    for (size_t index = 0; index < lines; ++index) {
        if (curl_easy_header(m_curl, name, index, CURLH_HEADER, -1, &header) == CURLHE_OK && header
            && header->value)
            values.emplace_back(BareValue(header->value));
    }
    return values;
}

bool ResponseCapture::InstallOn(CurlHandle& curl)
{
    m_curl = curl.Get();
    return curl.Set(CURLOPT_HEADERFUNCTION, &ResponseCapture::OnHeaderLine)
           && curl.Set(CURLOPT_HEADERDATA, static_cast<void*>(this))
           && curl.Set(CURLOPT_WRITEFUNCTION, &ResponseCapture::OnBodyBytes)
           && curl.Set(CURLOPT_WRITEDATA, static_cast<void*>(this));
}

size_t ResponseCapture::OnHeaderLine(char* data, size_t size, size_t count, void* self)
{
    const bool goOn =
        static_cast<ResponseCapture*>(self)->TakeHeaderLine(std::string_view(data, size * count));
    return goOn ? size * count : 0;
}

size_t ResponseCapture::OnBodyBytes(char* data, size_t size, size_t count, void* self)
{
    return static_cast<ResponseCapture*>(self)->TakeBodyBytes(std::string_view(data, size * count));
}

bool ResponseCapture::TakeHeaderLine(std::string_view line)
{
    const bool statusLine = StartsWithIgnoringAsciiCase(line, "http/");
    if (statusLine && (m_headComplete || m_head.empty())) {
        m_head.clear();
        m_body.clear();
        m_headComplete = false;
        m_followPending = false;
        m_anyResponse = true;
    } else if (m_headComplete || m_head.empty()) {
        return true; // trailers after a chunked body, or noise before any status line
    }
    // Every line ends in CR LF, whatever the server wrote: the steps over the head read
    // lines that way.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    m_head.append(line).append("\r\n");
    if (line.empty()) {
        m_headComplete = true;
        const int code = ParseStatusCode(m_head);
        const bool seeOtherEnds = m_endAtSeeOther && code == 303;
        m_followPending = m_followsRedirects && !seeOtherEnds && code >= 300 && code < 400
                          && code != 304 && HasLocationLine(m_head);
        if ((m_stopAtFinalHead && code >= 200) || seeOtherEnds) {
            m_stoppedAtHead = true;
            return false;
        }
    }
    return true;
}

size_t ResponseCapture::TakeBodyBytes(std::string_view bytes)
{
    if (m_sink)
        return m_sink(bytes, ArrivingResponse(m_curl)) ? bytes.size() : 0;
    const size_t room = m_maxBodyBytes - m_body.size();
    if (bytes.size() > room) {
        m_body.append(bytes.substr(0, room));
        m_bodyCapped = true;
        return 0; // a short count makes libcurl stop the transfer
    }
    m_body.append(bytes);
    return bytes.size();
}

} // namespace zevo
