// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "demo_service_process.h"

#include <csignal>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevo::test {

DemoServiceProcess::DemoServiceProcess(const std::string& executable,
                                       const std::string& portArgument, bool ignoreInterrupt)
{
    int pipeEnds[2];
    // On failure m_pid stays -1, so Started() is false and the destructor does nothing.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    // Only the child sees pid 0; _exit with 127 ends it without flushing stdio buffers copied from
    // the parent if exec fails.
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO); // dup2 clears close-on-exec for stdout
        if (ignoreInterrupt)
            std::signal(SIGINT, SIG_IGN); // survives exec
        ::execl(executable.c_str(), executable.c_str(), portArgument.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The write end is closed on both paths; otherwise the parent's copy would keep read() from
    // ever seeing end of file after the child exits.
    if (pid < 0) {
        ::close(pipeEnds[0]);
        return;
    }
    m_pid = pid;
    m_output = pipeEnds[0];
}

DemoServiceProcess::~DemoServiceProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        ::close(m_output);
}

std::string DemoServiceProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A returned line is not erased from m_buffer, so every later call returns the same first
    // line.
    while (m_output >= 0) {
        const size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos)
            return m_buffer.substr(0, newline);
        // The time left is recomputed each round so partial reads share one deadline: with 1000 ms
        // and a chunk after 300 ms, the next poll gets about 700 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd request{m_output, POLLIN, 0};
        // Zero means the time ran out and a negative value is an error; both give an empty result.
        if (::poll(&request, 1, static_cast<int>(left.count())) <= 0)
            break;
        char chunk[256];
        const ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got <= 0)
            break; // the child closed its output without a whole line
        m_buffer.append(chunk, static_cast<size_t>(got));
    }
    return {};
}

std::string DemoServiceProcess::ReadAnnouncedHost(std::chrono::milliseconds timeout,
                                                  std::string* line)
{
    const std::string read = ReadLine(timeout);
    if (line)
        *line = read;
    const int port = AnnouncedPort(read);
    // A port of 0 from AnnouncedPort means the line was not the announcement, so the host is
    // empty.
    return port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string();
}

std::optional<int> DemoServiceProcess::Stop(int signal, std::chrono::milliseconds timeout)
{
    // Without a child, or when kill fails, nothing is returned without waiting.
    if (m_pid <= 0 || ::kill(m_pid, signal) != 0)
        return std::nullopt;
    return WaitForExit(timeout);
}

std::optional<int> DemoServiceProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG checks every 5 ms instead of blocking, so the deadline holds; clearing m_pid
        // after reaping keeps the destructor from signalling a reused pid.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return status;
        }
        if (done < 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

int AnnouncedPort(const std::string& line)
{
    static const std::regex pattern(R"(^zevo demo service on http://127\.0\.0\.1:(\d+)$)");
    std::smatch match;
    return std::regex_match(line, match, pattern) ? std::stoi(match[1].str()) : 0;
}

} // namespace zevo::test
