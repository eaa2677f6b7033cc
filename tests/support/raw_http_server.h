// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A small HTTP/1.1 server for tests, listening on 127.0.0.1 on an ephemeral port. It records
// every request exactly as it arrived (request line, header lines in their order and
// spelling, the body that Content-Length announces; chunked request bodies are not read)
// and answers with whatever the test's handler scripts, byte for byte. Each connection gets
// a thread of its own; the destructor stops everything within a fraction of a second, also
// connections that are waiting.
//
// By default one request is answered per connection and the server adds "Connection: close";
// a scripted head with its own Connection line that is not "close" keeps the connection open
// for the next request.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zevo::test {

struct RecordedRequest {
    std::string requestLine; // e.g. "GET /a?b HTTP/1.1"
    std::string method;
    std::string target; // origin form, or absolute form through a proxy
    std::vector<std::string> headerLines; // as received, without CR LF
    std::string body;

    // The value of the first header of that name (letter case ignored), leading blanks
    // removed; empty when there is none.
    std::string Header(std::string_view name) const;
    // How many header lines carry that name (letter case ignored).
    int HeaderCount(std::string_view name) const;
};

struct ScriptedResponse {
    // Status line and header lines joined by CR LF, with no CR LF at the end; the server
    // adds the blank line (and the lines below) itself.
    std::string head;
    std::string body;
    // Adds "Content-Length: <body size>" unless the head already has a Content-Length line.
    bool addContentLength = true;
    int delayMs = 0; // waited before anything is sent
    bool neverAnswer = false; // keeps the connection open and silent until the client leaves
    long resetAfterBytes = -1; // sends this many bytes of the whole answer, then resets
    long stallAfterBytes = -1; // sends this many bytes, then falls silent like neverAnswer
    int trickleMs = 0; // pause between single bytes of the answer
    // Above 0: the answer goes out in small pieces at this pace, as over a line of that speed.
    double bitsPerSecond = 0;
    // Sends the body again and again, without end, until the client leaves (give the head
    // no Content-Length: set addContentLength false).
    bool endlessBody = false;
    // The head goes out exactly as written, line ends and closing blank line included, and
    // nothing is added to it (the connection closes after the body): for framing that no
    // library produces, such as lines ending in LF alone.
    bool headAsIs = false;

    static ScriptedResponse Ok(std::string body, std::string contentType = "text/html");
    static ScriptedResponse Status(int code, std::string reason, std::string body = {});
    // Serves `bytes` as a file: "Range: bytes=a-b" (also "a-" and "-n") gives 206 with
    // Content-Range, an unsatisfiable range 416, no range 200; always with Accept-Ranges.
    static ScriptedResponse ServeFile(const RecordedRequest& request, const std::string& bytes,
                                      std::string contentType);
};

class RawHttpServer {
public:
    // Called once per request, one call at a time, on a connection thread.
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path = "/") const;
    // The requests recorded so far, in arrival order. A request is recorded before its
    // answer is sent.
    std::vector<RecordedRequest> Requests() const;
    // Connections open now: accepted and not yet closed by either side (a silent answer
    // stays open until the client leaves).
    int OpenConnections() const { return m_openConnections.load(); }

private:
    void AcceptConnections();
    void ServeConnection(int fd);
    bool ReadRequest(int fd, std::string& buffer, RecordedRequest& request);
    bool SendResponse(int fd, const RecordedRequest& request, const ScriptedResponse& response);
    bool SendPaced(int fd, std::string_view wire, double bitsPerSecond) const;
    bool WaitMs(int ms) const;
    void WaitForClientToLeave(int fd);

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_openConnections{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex; // guards m_requests and m_connectionThreads
    std::mutex m_handlerMutex;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_connectionThreads;
};

} // namespace zevo::test
