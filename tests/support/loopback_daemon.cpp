// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/loopback_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sstream>

namespace zevo::test {

// A port on 127.0.0.1 that was free a moment ago.
int FreePort()
{
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. Closing
    // releases it, so another process could take it before the daemon binds. The result is 0 when
    // bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A successful connect means something listens there; a refused one gives false. LoopbackDaemon's
// constructor polls this to learn the server is up.
bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string FindProgram(const std::vector<std::string>& candidates)
{
    for (const std::string& path : candidates) {
        // access with X_OK tests execute permission for this process, so the candidate order
        // decides which copy wins when several exist.
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::string TinyproxyConfig(const std::string&, int port)
{
    return "Port " + std::to_string(port)
           + "\nListen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\nMaxClients 10\nLogLevel Info\n";
}

std::string LoopbackDaemon::Output() const
{
    // Before execv the child sent both stdout and stderr into this file, so it holds everything
    // the server printed.
    std::ifstream in(m_dir / "output.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Tinyproxy::Tinyproxy()
    : LoopbackDaemon(FindProgram({"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"}), TinyproxyConfig,
                     [](const std::string&, const std::string& config) {
                         return std::vector<std::string>{"-d", "-c", config};
                     })
{
}

std::string Tinyproxy::Log() const
{
    return Output();
}

} // namespace zevo::test
