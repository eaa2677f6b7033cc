// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Gathers what libcurl receives for one transfer: the raw head of the latest response
// (status line and header lines as they arrived, each ending in CR LF also when the server
// ended it with LF alone, and the blank line last) and
// its body up to a size cap, or handed to a sink as it arrives. A new status line starts
// over, so after redirects and interim answers the final response is what remains.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/text_types.h"
#include "web/curl_handle.h"

namespace zevo {

// The response whose body is arriving, as libcurl has read its head.
class ArrivingResponse {
public:
    explicit ArrivingResponse(CURL* curl) : m_curl(curl) {}
    long Status() const;
    // The length the head announces; -1 when it announces none.
    long long AnnouncedLength() const;
    // The values of every header line of that name, in order, without the blanks and line
    // ends around them (an empty value is empty).
    std::vector<std::string> HeaderValues(const char* name) const;

private:
    CURL* m_curl;
};

// Takes body bytes as they arrive; false stops the transfer there.
using BodySink = std::function<bool(std::string_view bytes, const ArrivingResponse& response)>;

class ResponseCapture {
public:
    // `followsRedirects`: whether the transfer follows Location answers, which decides
    // whether a completed 3xx head is the final one.
    ResponseCapture(size_t maxBodyBytes, bool followsRedirects);

    bool InstallOn(CurlHandle& curl);
    // The body goes to `sink` instead of being kept.
    void SendBodyTo(BodySink sink) { m_sink = std::move(sink); }
    // Ends the transfer once a final head is complete: for a request whose answer has a
    // head only, although libcurl, sending a body, waits for one.
    void StopAtFinalHead() { m_stopAtFinalHead = true; }
    // Ends the transfer at a complete 303 head, which then is the final answer (its body
    // unread) instead of a redirect to follow.
    void EndAtSeeOther() { m_endAtSeeOther = true; }

    const std::string& Head() const { return m_head; }
    const Bytes& Body() const { return m_body; }
    Bytes TakeBody() { return std::move(m_body); }
    bool AnyResponse() const { return m_anyResponse; }
    // The latest head arrived up to its blank line.
    bool HeadComplete() const { return m_headComplete; }
    // The latest complete head is a redirect that libcurl goes on to follow.
    bool FollowPending() const { return m_followPending; }
    // The body reached the cap; the transfer was stopped there.
    bool BodyCapped() const { return m_bodyCapped; }
    // The transfer was ended on purpose after the final head (see StopAtFinalHead).
    bool StoppedAtHead() const { return m_stoppedAtHead; }

private:
    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self);
    static size_t OnBodyBytes(char* data, size_t size, size_t count, void* self);
    // False when the transfer is to end here.
    bool TakeHeaderLine(std::string_view line);
    size_t TakeBodyBytes(std::string_view bytes);

    CURL* m_curl = nullptr;
    BodySink m_sink;
    size_t m_maxBodyBytes;
    bool m_followsRedirects;
    std::string m_head;
    Bytes m_body;
    bool m_anyResponse = false;
    bool m_headComplete = false;
    bool m_followPending = false;
    bool m_bodyCapped = false;
    bool m_stopAtFinalHead = false;
    bool m_endAtSeeOther = false;
    bool m_stoppedAtHead = false;
};

} // namespace zevo
