// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace zevo::test {
namespace {

// Polls wait at most this long, so a set m_stopping is noticed within about 20 ms.
constexpr int kPollSliceMs = 20;
// A request head that grows past 1 MiB without a blank line makes ReadRequest give up and the
// connection close.
constexpr size_t kMaxHeadBytes = 1 << 20;

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Header names compare without regard to case; the cast to unsigned char keeps tolower defined
    // for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                      == std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits "Name: value" into its name and its value without leading blanks.
bool SplitHeaderLine(std::string_view line, std::string_view& name, std::string_view& value)
{
    // Only the first colon splits, so "Host: a:80" keeps "a:80" as its value; the name and the
    // value's trailing blanks are left as they are.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    name = line.substr(0, colon);
    value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    return true;
}

// The value of a header line in a scripted head (status line skipped), if present.
std::optional<std::string> FindHeadHeader(const std::string& head, std::string_view wanted)
{
    // Scripted heads carry no final CRLF, so the last header runs to the end of the string. For
    // "HTTP/1.1 200 OK\r\nContent-Type: text/plain" the loop finds only "Content-Type:
    // text/plain".
    size_t start = head.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        const std::string_view line = std::string_view(head).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        std::string_view name, value;
        if (SplitHeaderLine(line, name, value) && EqualsIgnoringCase(name, wanted))
            return std::string(value);
        // When end is npos, start becomes npos and the loop ends after the last line.
        start = end;
    }
    return std::nullopt;
}

std::optional<long long> ParseNumber(std::string_view text)
{
    // Digits only, no sign or blanks. At most 18 digits keeps value*10 inside long long. An empty
    // text, such as a missing header, gives nullopt.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Waits until `fd` is readable; false when the server stops first.
bool WaitReadable(int fd, const std::atomic<bool>& stopping)
{
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollSliceMs);
        if (ready > 0)
            return true;
        // EINTR only retries. A closed peer also makes poll report ready, and the caller's recv
        // then sees the end.
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send of zero bytes is treated as failure so the loop cannot spin.
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

} // namespace

std::string RecordedRequest::Header(std::string_view wanted) const
{
    // The first matching line wins; with no match the result is empty, the same as an empty value.
    for (const std::string& line : headerLines) {
        std::string_view name, value;
        if (SplitHeaderLine(line, name, value) && EqualsIgnoringCase(name, wanted))
            return std::string(value);
    }
    return {};
}

int RecordedRequest::HeaderCount(std::string_view wanted) const
{
    // Repeated headers each count: a request with two Range lines gives 2.
    int count = 0;
    for (const std::string& line : headerLines) {
        std::string_view name, value;
        if (SplitHeaderLine(line, name, value) && EqualsIgnoringCase(name, wanted))
            ++count;
    }
    return count;
}

ScriptedResponse ScriptedResponse::Ok(std::string body, std::string contentType)
{
    ScriptedResponse response;
    // The head ends without a CRLF; SendResponse appends Content-Length, Connection and the blank
    // line unless headAsIs is set.
    response.head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType;
    response.body = std::move(body);
    return response;
}

ScriptedResponse ScriptedResponse::Status(int code, std::string reason, std::string body)
{
    ScriptedResponse response;
    response.head = "HTTP/1.1 " + std::to_string(code) + " " + reason;
    response.body = std::move(body);
    return response;
}

ScriptedResponse ScriptedResponse::ServeFile(const RecordedRequest& request,
                                             const std::string& bytes, std::string contentType)
{
    const long long size = static_cast<long long>(bytes.size());
    const std::string common = "\r\nContent-Type: " + contentType + "\r\nAccept-Ranges: bytes";
    const std::string range = request.Header("Range");
    constexpr std::string_view unit = "bytes=";
    const size_t dash = range.find('-');
    if (range.size() <= unit.size() || !EqualsIgnoringCase(range.substr(0, unit.size()), unit)
        || dash == std::string::npos || range.find(',') != std::string::npos) {
        ScriptedResponse whole = Status(200, "OK", bytes);
        whole.head += common;
        return whole;
    }
    const std::string_view rangeText = std::string_view(range).substr(unit.size());
    // The dash found above lies after "bytes=", which has none, so both finds return that same
    // position.
    const std::string_view firstText = rangeText.substr(0, rangeText.find('-'));
    const std::string_view lastText = rangeText.substr(rangeText.find('-') + 1);
    const std::optional<long long> first = ParseNumber(firstText);
    const std::optional<long long> last = ParseNumber(lastText);
    long long from = 0;
    long long to = size - 1;
    bool satisfiable = true;
    if (firstText.empty() && last) {
        from = std::max(0LL, size - *last);
        // A suffix of zero bytes, or any suffix of an empty file, cannot be served.
        satisfiable = *last > 0 && size > 0;
    } else if (first && (lastText.empty() || last)) {
        from = *first;
        if (last)
            to = std::min(*last, size - 1);
        satisfiable = from < size && (!last || *last >= from);
    } else {
        ScriptedResponse whole = Status(200, "OK", bytes);
        whole.head += common;
        return whole;
    }
    if (!satisfiable) {
        ScriptedResponse refused = Status(416, "Range Not Satisfiable");
        refused.head += common + "\r\nContent-Range: bytes */" + std::to_string(size);
        return refused;
    }
    ScriptedResponse part =
        Status(206, "Partial Content",
               bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)));
    part.head += common + "\r\nContent-Range: bytes " + std::to_string(from) + "-"
                 + std::to_string(to) + "/" + std::to_string(size);
    return part;
}

RawHttpServer::RawHttpServer(Handler handler) : m_handler(std::move(handler))
{
    // The test aborts on any socket failure, so it cannot go on without a server. Port 0 lets the
    // kernel pick, and the accept thread starts only once m_port is known.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptConnections(); });
}

RawHttpServer::~RawHttpServer()
{
    // Joining the accept thread first means no connection thread is added after the swap. The
    // others notice m_stopping within a poll slice or a wait step and return.
    m_stopping = true;
    m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_connectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
    ::close(m_listenFd);
}

int RawHttpServer::Port() const
{
    return m_port;
}

std::string RawHttpServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<RecordedRequest> RawHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    // A copy is taken under the lock, so callers can read it while connections keep adding
    // requests.
    return m_requests;
}

void RawHttpServer::AcceptConnections()
{
    while (WaitReadable(m_listenFd, m_stopping)) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped. Each connection gets its own thread, kept so the destructor
        // can join it.
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connectionThreads.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

void RawHttpServer::ServeConnection(int fd)
{
    m_openConnections.fetch_add(1);
    std::string buffer;
    // One connection can carry several requests. `buffer` keeps bytes read past one request for
    // the next.
    for (;;) {
        RecordedRequest request;
        if (!ReadRequest(fd, buffer, request))
            break;
        {
            // The request is recorded before the handler runs, so it shows in Requests() even when
            // no answer is ever sent.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        ScriptedResponse response;
        {
            // The handler runs for one request at a time across all connections. Without a handler
            // the answer is a 200 with an empty body.
            std::lock_guard lock(m_handlerMutex);
            response = m_handler ? m_handler(request) : ScriptedResponse::Ok({});
        }
        if (!SendResponse(fd, request, response))
            break;
    }
    ::close(fd);
    m_openConnections.fetch_sub(1);
}

bool RawHttpServer::ReadRequest(int fd, std::string& buffer, RecordedRequest& request)
{
    size_t headEnd;
    // The size check comes before each read, so a head can overrun 1 MiB by at most one 4096-byte
    // chunk.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeadBytes || !WaitReadable(fd, m_stopping))
            return false;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(got));
    }
    const std::string head = buffer.substr(0, headEnd);
    // The head and its four-byte CRLF CRLF are dropped, leaving the body and any pipelined
    // request.
    buffer.erase(0, headEnd + 4);

    // "GET /a HTTP/1.1\r\nHost: x" gives requestLine "GET /a HTTP/1.1", headerLines {"Host: x"},
    // method "GET" and target "/a".
    size_t lineEnd = head.find("\r\n");
    request.requestLine = head.substr(0, lineEnd);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        request.headerLines.push_back(
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start));
    }
    const size_t firstSpace = request.requestLine.find(' ');
    request.method = request.requestLine.substr(0, firstSpace);
    if (firstSpace != std::string::npos) {
        const size_t secondSpace = request.requestLine.find(' ', firstSpace + 1);
        request.target = request.requestLine.substr(
            firstSpace + 1,
            secondSpace == std::string::npos ? std::string::npos : secondSpace - firstSpace - 1);
    }

    // The body is framed only by Content-Length; a missing or non-numeric value means no body.
    const std::optional<long long> length = ParseNumber(request.Header("Content-Length"));
    const size_t bodySize = length ? static_cast<size_t>(*length) : 0;
    while (buffer.size() < bodySize) {
        if (!WaitReadable(fd, m_stopping))
            return false;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(got));
    }
    request.body = buffer.substr(0, bodySize);
    buffer.erase(0, bodySize);
    return true;
}

bool RawHttpServer::SendResponse(int fd, const RecordedRequest& request,
                                 const ScriptedResponse& response)
{
    // The return value says whether the connection may serve another request. A stop during the
    // delay closes it unanswered.
    if (!WaitMs(response.delayMs))
        return false;
    if (response.neverAnswer) {
        WaitForClientToLeave(fd);
        return false;
    }

    std::string wire = response.head;
    bool keepOpen = false;
    // With headAsIs the head goes out exactly as scripted, with no added headers or blank line, so
    // the test controls the framing.
    if (!response.headAsIs) {
        if (response.addContentLength && !FindHeadHeader(response.head, "Content-Length"))
            wire += "\r\nContent-Length: " + std::to_string(response.body.size());
        const std::optional<std::string> connection = FindHeadHeader(response.head, "Connection");
        // Without a scripted Connection header, "close" is added and the connection ends after
        // this answer. Only a scripted value other than close keeps it open.
        if (!connection)
            wire += "\r\nConnection: close";
        keepOpen = connection && !EqualsIgnoringCase(*connection, "close");
        wire += "\r\n\r\n";
    }
    // HEAD gets the full head, including the body's Content-Length, but no body.
    if (request.method != "HEAD")
        wire += response.body;

    // Both cuts count bytes of head and body together: stallAfterBytes 10 sends only the first 10
    // bytes of the status line.
    if (response.resetAfterBytes >= 0)
        wire.resize(std::min(wire.size(), static_cast<size_t>(response.resetAfterBytes)));
    if (response.stallAfterBytes >= 0)
        wire.resize(std::min(wire.size(), static_cast<size_t>(response.stallAfterBytes)));
    bool sent = true;
    if (response.trickleMs > 0) {
        // One byte per send, with a pause between bytes and none after the last.
        for (size_t i = 0; i < wire.size() && sent; ++i) {
            sent = SendAll(fd, std::string_view(wire).substr(i, 1))
                   && (i + 1 == wire.size() || WaitMs(response.trickleMs));
        }
    } else if (response.bitsPerSecond > 0) {
        sent = SendPaced(fd, wire, response.bitsPerSecond);
    } else {
        sent = SendAll(fd, wire);
    }
    // An empty endless body is not repeated, which would spin. Either way the connection then
    // closes.
    while (sent && response.endlessBody && !m_stopping && !response.body.empty())
        sent = SendAll(fd, response.body);
    if (response.endlessBody)
        return false;
    if (response.resetAfterBytes >= 0) {
        // Closing with a zero linger time sends a reset instead of an orderly end. The pause
        // first lets the client read what was sent, which a reset could otherwise discard.
        WaitMs(100);
        // The reset itself goes out when ServeConnection closes the descriptor.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return false;
    }
    if (response.stallAfterBytes >= 0) {
        // The connection stays silent and open only if everything up to the cut was sent.
        if (sent)
            WaitForClientToLeave(fd);
        return false;
    }
    return sent && keepOpen;
}

// Stays silent until the client closes the connection or the server stops.
void RawHttpServer::WaitForClientToLeave(int fd)
{
    char sink[4096];
    // Data the client sends is read and dropped until recv reports its close or an error.
    while (WaitReadable(fd, m_stopping)) {
        if (::recv(fd, sink, sizeof sink, 0) <= 0)
            break;
    }
}

// Each piece leaves once the line would have carried all before it, so the pace holds on
// average even where the sleeps overshoot.
bool RawHttpServer::SendPaced(int fd, std::string_view wire, double bitsPerSecond) const
{
    constexpr size_t kPieceBytes = 8192;
    const auto start = std::chrono::steady_clock::now();
    for (size_t sent = 0; sent < wire.size(); sent += kPieceBytes) {
        if (m_stopping || !SendAll(fd, wire.substr(sent, kPieceBytes)))
            return false;
        // Deadlines are measured from start, not from the last sleep. At 65536 bit/s each
        // 8192-byte piece adds 1 s, so piece n is due at n+1 s.
        const double seconds = static_cast<double>(sent + kPieceBytes) * 8 / bitsPerSecond;
        std::this_thread::sleep_until(
            start
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
    }
    return true;
}

bool RawHttpServer::WaitMs(int ms) const
{
    // A zero or negative ms skips the loop and only reports whether the server is stopping.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        // Sleeps in steps of at most 10 ms, so a stop is seen promptly.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
    return !m_stopping;
}

} // namespace zevo::test
