// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Loopback ports for connection failures: one that refuses and one that never answers.

#include <string>

namespace zevo::test {

// A port on 127.0.0.1 that is held bound but never listens, so connections are refused;
// no other socket can take the port while the object lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;

protected:
    int m_fd = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that accepts connections into its backlog and never answers, to
// tell whether anything connected at all.
class SilentListener : public ClosedPort {
public:
    SilentListener();
    bool HadConnection() const;
};

} // namespace zevo::test
