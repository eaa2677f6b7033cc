// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "closed_port.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zevo::test {

// Binding with sin_port left at zero lets the kernel choose a free loopback port, and getsockname
// reads the chosen number back into `address`; with no listen, connections to it are refused.
ClosedPort::ClosedPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A failing step records a non-fatal test failure instead of throwing, and short-circuiting
    // leaves sin_port zero, so m_port becomes 0.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "no free loopback port";
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    // m_fd stays -1 when socket() failed.
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string ClosedPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

SilentListener::SilentListener()
{
    // The base constructor has already bound m_fd; a backlog of 8 lets the kernel complete
    // handshakes without accept, so clients connect but never get an answer.
    if (::listen(m_fd, 8) != 0)
        ADD_FAILURE() << "cannot listen on the loopback port";
}

bool SilentListener::HadConnection() const
{
    // A zero timeout makes poll a non-blocking check that reports POLLIN once a completed
    // connection waits in the backlog; since nothing accepts, it stays there.
    pollfd waiting{m_fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

} // namespace zevo::test
