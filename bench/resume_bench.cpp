// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A song of 20 MB on a line paced to 20 Mbit/s (a loopback server of its own), downloaded
// with zevo::DownloadFile and the song's reconnect rules: once whole, once cut by a reset
// at 50 %, once falling silent for 20 s at 50 %. The extra time of a cut download over the
// whole one, and the bytes the server sent beyond the song (fetched twice).
//
//   bench_resume [rounds]    (default 2)
// Prints `RESULT <name> <value> <unit>` and `ROUNDS <name> <value>...` lines.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rounds.h"
#include "web/http_download.h"

namespace {

using zevo::bench::Median;
using zevo::bench::PrintRounds;

// Measures how zevo::DownloadFile copes with a broken connection. PacedSongServer serves a 20 MB
// patterned song from loopback at 20 Mbit/s, on one thread per connection, and breaks the first
// connection after each Arm at half the song. Download arms a fault, fetches the song into a
// temporary file and exits the process unless the file is whole. Each round of main makes a clean,
// a reset and a silent download, then prints medians of the time each cut download added and of
// the bytes sent beyond the song.
constexpr long long kSongBytes = 20LL * 1000 * 1000;
// 20e6 / 8 is 2.5e6 bytes a second, so a clean 20 MB download takes about 8 s.
constexpr double kBytesPerSecond = 20e6 / 8;
constexpr size_t kPiece = 16 * 1024;

enum class Fault { None, Reset, Silence };

// Serves one song over and over, Range requests included, paced; the first connection of
// each download breaks at half the song as `fault` says.
class PacedSongServer {
public:
    PacedSongServer() : m_song(static_cast<size_t>(kSongBytes), 'x')
    {
        // Each byte follows from its index, so the song is no run of one value: index 5 gives 155,
        // index 4096 gives a low byte of 1.
        for (size_t i = 0; i < m_song.size(); ++i)
            m_song[i] = static_cast<char>(i * 31 + i / 4096);
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address carries port 0, so the kernel picks a free port, and getsockname writes it
        // back into address.
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::fprintf(stderr, "no loopback port\n");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Accept(); });
    }
    ~PacedSongServer()
    {
        // m_stop is set before the shutdown, so the accept loop sees it when the shutdown ends its
        // wait. Serving threads stop at their next check, and m_served is joined only after the
        // accept thread, which alone appends to it, has ended.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        for (std::thread& connection : m_served)
            connection.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/song.mp3"; }
    // Called before each download, so the next connection counts as that download's first and Sent
    // covers that download alone.
    void Arm(Fault fault)
    {
        m_fault = fault;
        m_sent = 0;
        m_connections = 0;
    }
    long long Sent() const { return m_sent; }
    const std::string& Song() const { return m_song; }

private:
    void Accept()
    {
        while (!m_stop) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept, including the one the destructor's shutdown causes, just tries
            // again, and the loop condition then ends it.
            if (fd < 0)
                continue;
            // A connection of its own: the silent one must not hold up the reconnect.
            const Fault fault = m_connections++ == 0 ? m_fault.load() : Fault::None;
            // Threads pile up over every download and are joined only in the destructor.
            m_served.emplace_back([this, fd, fault] { Serve(fd, fault); });
        }
    }

    void Serve(int fd, Fault fault)
    {
        std::string request;
        char buffer[4096];
        // Reads until the blank line that ends the headers; a peer that closes first gets no
        // answer.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        long long from = 0;
        // 13 is the length of "Range: bytes="; atoll reads the first number, so "bytes=10000000-"
        // resumes at 10000000. The header name must match exactly.
        if (const size_t at = request.find("Range: bytes="); at != std::string::npos)
            from = std::atoll(request.c_str() + at + 13);
        // A resume from 10000000 gets "206", "Content-Range: bytes 10000000-19999999/20000000" and
        // a Content-Length of 10000000.
        std::string head = from > 0
                               ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
                                     + std::to_string(from) + "-" + std::to_string(kSongBytes - 1)
                                     + "/" + std::to_string(kSongBytes) + "\r\n"
                               : "HTTP/1.1 200 OK\r\n";
        head += "Content-Length: " + std::to_string(kSongBytes - from)
                + "\r\nETag: \"song\"\r\nConnection: close\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const auto start = std::chrono::steady_clock::now();
        long long sent = 0;
        for (long long at = from; at < kSongBytes && !m_stop;) {
            // The fault strikes once the position reaches half the song. Silence first holds the
            // connection open for 20 s, checking m_stop every 50 ms; Reset skips the wait.
            if (fault != Fault::None && at >= kSongBytes / 2) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (fault == Fault::Silence && !m_stop
                       && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // A linger of zero seconds makes close reset the connection instead of ending it
                // normally.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                break;
            }
            const size_t piece = static_cast<size_t>(std::min<long long>(kPiece, kSongBytes - at));
            const ssize_t put = ::send(fd, m_song.data() + at, piece, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            at += put;
            sent += put;
            m_sent += put;
            // Pacing goes by the total this connection has sent, so a slow send is made up later;
            // after one 16384-byte piece, due is start + 6.55 ms.
            const auto due = start + std::chrono::duration<double>(sent / kBytesPerSecond);
            std::this_thread::sleep_until(
                std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
        ::close(fd);
    }

    std::string m_song;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Fault> m_fault{Fault::None};
    // Counts every connection since Arm, so a resumed download adds the part before the cut to its
    // refetch.
    std::atomic<long long> m_sent{0};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
    std::vector<std::thread> m_served; // the accept thread's alone
};

struct Run {
    double seconds = 0;
    long long sent = 0;
};

Run Download(PacedSongServer& server, Fault fault, const std::string& file)
{
    server.Arm(fault);
    // Removes any file left by the previous download, so each download starts from an empty path.
    std::filesystem::remove(file);
    const auto start = std::chrono::steady_clock::now();
    const zevo::DownloadOutcome outcome =
        zevo::DownloadFile(server.Url(), file, {}, zevo::SongDownloadLimits());
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.sent = server.Sent();
    // Exits on an incomplete outcome or a wrong size, so no broken download enters the results.
    if (!outcome.complete || std::filesystem::file_size(file) != static_cast<size_t>(kSongBytes)) {
        std::fprintf(stderr, "download with fault %d failed: %s\n", static_cast<int>(fault),
                     zevo::DescribeDownloadBreak(outcome).c_str());
        std::exit(1);
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    PacedSongServer server;
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("zevo_bench_resume_" + std::to_string(::getpid())))
                                 .string();
    std::vector<double> whole, resetExtra, silenceExtra, resetTwice, silenceTwice;
    for (int round = 0; round < rounds; ++round) {
        const Run base = Download(server, Fault::None, file);
        const Run reset = Download(server, Fault::Reset, file);
        const Run silence = Download(server, Fault::Silence, file);
        whole.push_back(base.seconds);
        // Extra time as a share of the clean download: clean 8.0 s and reset 8.4 s give 5 %.
        resetExtra.push_back((reset.seconds - base.seconds) / base.seconds * 100);
        silenceExtra.push_back((silence.seconds - base.seconds) / base.seconds * 100);
        // The bytes beyond one copy of the song, in percent: 20016384 bytes sent gives 0.08192 %.
        resetTwice.push_back(static_cast<double>(reset.sent - kSongBytes) / kSongBytes * 100);
        silenceTwice.push_back(static_cast<double>(silence.sent - kSongBytes) / kSongBytes * 100);
        std::printf(
            "round %d: whole %.2f s, reset %.2f s, silence %.2f s; sent %lld / %lld / %lld\n",
            round + 1, base.seconds, reset.seconds, silence.seconds, base.sent, reset.sent,
            silence.sent);
    }
    std::filesystem::remove(file);
    std::printf("RESULT resume_whole_s %.2f s\n", Median(whole));
    std::printf("RESULT resume_reset_extra_pct %.2f %%\n", Median(resetExtra));
    std::printf("RESULT resume_silence_extra_pct %.2f %%\n", Median(silenceExtra));
    std::printf("RESULT resume_reset_twice_pct %.3f %%\n", Median(resetTwice));
    std::printf("RESULT resume_silence_twice_pct %.3f %%\n", Median(silenceTwice));
    PrintRounds("resume_reset_extra_pct", resetExtra);
    PrintRounds("resume_silence_extra_pct", silenceExtra);
    return 0;
}
