// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// An HTTPS server for tests on 127.0.0.1 with a self-signed certificate made on the spot
// (for the name 127.0.0.1). Clients refuse it unless they trust CaFile(). Answers are
// scripted per request path.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zevo::test {

struct TlsAnswer {
    int status = 200;
    std::string location; // sent as a Location line when not empty
    std::string body;
};

class TlsTestServer {
public:
    using Handler = std::function<TlsAnswer(const std::string& path)>;

    explicit TlsTestServer(Handler handler);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // False when the certificate could not be made or the server did not start.
    bool Running() const;
    // "https://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path = "/") const;
    // A PEM file holding the server's certificate, to trust it.
    const std::string& CaFile() const;
    // Requests that got past the handshake and reached the handler.
    int RequestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zevo::test
