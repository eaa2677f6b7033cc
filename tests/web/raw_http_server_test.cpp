// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The loopback test server itself: what it records and what it puts on the wire.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/raw_http_server.h"

namespace zevo::test {
namespace {

// Sends `request` over a fresh connection and returns everything read until the server
// closes (at most 5 s).
std::string Exchange(int port, const std::string& request)
{
    // Only the IPv4 loopback address is dialled, so the server under test has to listen on
    // 127.0.0.1.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. A short send is
    // handled like a failed one, so nothing is read.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL)
               == static_cast<ssize_t>(request.size())) {
        pollfd p{fd, POLLIN, 0};
        char chunk[4096];
        // The 5000 ms limit applies to each wait for more data, not to the whole exchange. Reading
        // ends on a timeout, a poll error, or recv returning 0 when the server closes.
        while (::poll(&p, 1, 5000) > 0) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    // An empty answer means connect or send failed, or the server wrote nothing before closing or
    // timing out.
    return answer;
}

TEST(RawHttpServer, RecordsRequestAsSentAndAnswersAsScripted)
{
    RawHttpServer server([](const RecordedRequest& request) {
        ScriptedResponse response =
            ScriptedResponse::Status(418, "Teapot", "<" + request.body + ">");
        // Header matches the name without regard to case and returns the first matching line. Here
        // "x-FIRST" finds "X-First: one", not "x-first: two".
        response.head += "\r\nX-Seen: " + request.Header("x-FIRST");
        return response;
    });
    // Content-Length 3 limits the body to "abc". "EXTRA" is neither recorded nor echoed, so the
    // answer body is "<abc>", 5 bytes.
    const std::string answer =
        Exchange(server.Port(), "POST /p?q=1 HTTP/1.1\r\nX-First: one\r\nx-first: "
                                "two\r\nContent-Length: 3\r\n\r\nabcEXTRA");

    // The server appends Content-Length and Connection: close after the scripted head. The
    // handler's X-Seen line therefore comes before both.
    EXPECT_EQ(answer, "HTTP/1.1 418 Teapot\r\nX-Seen: one\r\nContent-Length: 5\r\nConnection: "
                      "close\r\n\r\n<abc>");
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /p?q=1 HTTP/1.1");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/p?q=1");
    // headerLines keeps each header line as sent, in order and with its own case, but without the
    // request line or the blank line.
    EXPECT_EQ(requests[0].headerLines,
              (std::vector<std::string>{"X-First: one", "x-first: two", "Content-Length: 3"}));
    EXPECT_EQ(requests[0].body, "abc");
    EXPECT_EQ(requests[0].HeaderCount("X-FIRST"), 2);
    EXPECT_EQ(requests[0].Header("Missing"), "");
}

TEST(RawHttpServer, ResetSendsOnlyTheGivenBytesAndHeadOmitsBody)
{
    RawHttpServer server([](const RecordedRequest& request) {
        ScriptedResponse response = ScriptedResponse::Ok("0123456789", "text/plain");
        // 20 bytes cover "HTTP/1.1 200 OK\r\n" (17 bytes) plus "Con" (3). The server sends exactly
        // those and nothing more.
        if (request.target == "/cut")
            response.resetAfterBytes = 20;
        return response;
    });
    EXPECT_EQ(Exchange(server.Port(), "GET /cut HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK\r\nCon");
    // A HEAD answer still announces Content-Length: 10 for the scripted body, but the ten bytes
    // never go out.
    EXPECT_EQ(Exchange(server.Port(), "HEAD / HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n"
              "Connection: close\r\n\r\n");
}

TEST(RawHttpServer, KeepAliveAnswerServesTheNextRequestOnTheConnection)
{
    RawHttpServer server([](const RecordedRequest& request) {
        ScriptedResponse response = ScriptedResponse::Status(200, "OK", request.target);
        // When the head already carries a Connection header, no "Connection: close" is appended.
        // "/2" then gets the default close, which ends Exchange's read loop.
        if (request.target == "/1")
            response.head += "\r\nConnection: keep-alive";
        return response;
    });
    // Both requests go out in one send and are answered in order on the same connection.
    EXPECT_EQ(Exchange(server.Port(), "GET /1 HTTP/1.1\r\n\r\nGET /2 HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\n/1"
              "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n/2");
    EXPECT_EQ(server.Requests().size(), 2u);
}

// RangeCase holds a Range value and what ServeFile should give for a ten-byte file. An empty
// contentRange means no Content-Range header is expected.
struct RangeCase {
    std::string range;
    std::string statusLine;
    std::string body;
    std::string contentRange;
};

TEST(RawHttpServer, ServeFileAnswersRanges)
{
    const std::string file = "abcdefghij";
    const RangeCase cases[] = {
        {"", "HTTP/1.1 200 OK", file, ""},
        {"bytes=2-4", "HTTP/1.1 206 Partial Content", "cde", "bytes 2-4/10"},
        {"bytes=7-", "HTTP/1.1 206 Partial Content", "hij", "bytes 7-9/10"},
        {"bytes=-2", "HTTP/1.1 206 Partial Content", "ij", "bytes 8-9/10"},
        {"bytes=5-99", "HTTP/1.1 206 Partial Content", "fghij", "bytes 5-9/10"},
        {"bytes=10-12", "HTTP/1.1 416 Range Not Satisfiable", "", "bytes */10"},
        {"bytes=x-1", "HTTP/1.1 200 OK", file, ""},
    };
    for (const RangeCase& c : cases) {
        RecordedRequest request;
        if (!c.range.empty())
            request.headerLines.push_back("Range: " + c.range);
        // ServeFile is called directly on a request built in the test, with no server or
        // connection involved.
        const ScriptedResponse response = ScriptedResponse::ServeFile(request, file, "audio/aac");
        SCOPED_TRACE(c.range);
        EXPECT_EQ(response.head.substr(0, response.head.find("\r\n")), c.statusLine);
        EXPECT_EQ(response.body, c.body);
        // Accept-Ranges: bytes is expected in every answer, whether 200, 206 or 416.
        EXPECT_NE(response.head.find("\r\nAccept-Ranges: bytes"), std::string::npos);
        // This is a prefix match. With an empty contentRange it just tests whether any
        // Content-Range header is present.
        const bool hasRange =
            response.head.find("\r\nContent-Range: " + c.contentRange) != std::string::npos;
        EXPECT_EQ(hasRange, !c.contentRange.empty());
    }
}

} // namespace
} // namespace zevo::test
