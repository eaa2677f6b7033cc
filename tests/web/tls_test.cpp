// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Secure requests against a TLS server on 127.0.0.1. Its certificate is made for the run and
// is trusted by nothing but the test's own exchanges, which name it: the page fetchers keep
// checking certificates and must refuse it.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "support/raw_http_server.h"
#include "support/tls_test_server.h"
#include "text/gbk.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"
#include "web/http_exchange.h"

namespace zevo::test {
namespace {

// "/start" redirects to the address given, "/end" answers.
TlsTestServer::Handler RedirectingTo(std::string target)
{
    return [target = std::move(target)](const std::string& path) {
        if (path == "/start")
            return TlsAnswer{302, target, "moved"};
        return TlsAnswer{200, {}, "secure end"};
    };
}

TEST(SecureFetch, ServerWithAnUntrustedCertificateIsRefusedByBothFetchers)
{
    TlsTestServer server(RedirectingTo("/end"));
    ASSERT_TRUE(server.Running());

    Text statusText;
    const Text page = FetchPage(server.Url("/end"), 0, {}, nullptr, nullptr, {}, nullptr, false, {},
                                {}, {}, {}, {}, 5, nullptr, &statusText, nullptr);
    EXPECT_EQ(page, "");
    EXPECT_EQ(statusText, Gbk("711 发送请求失败!"));

    Text returnedHeaders;
    EXPECT_EQ(FetchPageInet(server.Url("/end"), 0, {}, nullptr, nullptr, nullptr, &returnedHeaders),
              "");
    EXPECT_EQ(returnedHeaders, std::string(5000, ' '));
    EXPECT_EQ(server.RequestCount(), 0);
}

struct RedirectCase {
    const char* what;
    const char* start; // "https", or on plain http: "/first" (on to the https leg), "/hop"
    bool toPlain; // the https leg's redirect leads to plain http, else to https
    HttpFailure failure;
    std::string body;
    size_t plainRequests;
};

// Every exchange limits its redirects this way, a secure request's and a plain one's. The
// request here trusts the run's certificate, so the secure leg succeeds and the redirect
// itself is what is judged.
TEST(SecureRedirect, LeadsOnlyToSecureAddressesFromASecureOne)
{
    // "/first" sends the client on to the https leg, "/hop" to "/x" in the clear, anything
    // else answers in the clear.
    std::mutex secureStartMutex;
    std::string secureStart;
    RawHttpServer plain([&](const RecordedRequest& request) {
        if (request.target != "/first" && request.target != "/hop")
            return ScriptedResponse::Ok("in the clear");
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found");
        const std::lock_guard lock(secureStartMutex);
        moved.head += "\r\nLocation: " + (request.target == "/hop" ? "/x" : secureStart);
        return moved;
    });

    const RedirectCase cases[] = {
        {"https to http is refused", "https", true, HttpFailure::NoResponse, "", 0},
        {"https to https is followed", "https", false, HttpFailure::None, "secure end", 0},
        {"http to http is followed", "/hop", true, HttpFailure::None, "in the clear", 2},
        {"http to https to http is refused", "/first", true, HttpFailure::NoResponse, "", 1},
        {"http to https to https is followed", "/first", false, HttpFailure::None, "secure end", 1},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t plainBefore = plain.Requests().size();
        const auto server =
            std::make_unique<TlsTestServer>(RedirectingTo(c.toPlain ? plain.Url("/x") : "/end"));
        ASSERT_TRUE(server->Running());
        {
            const std::lock_guard lock(secureStartMutex);
            secureStart = server->Url("/start");
        }
        HttpRequest request;
        request.address =
            std::string(c.start) == "https" ? server->Url("/start") : plain.Url(c.start);
        request.caFile = server->CaFile();
        request.totalMs = 10000;

        const HttpResult result = PerformHttpExchange(request);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.body, c.body);
        EXPECT_EQ(plain.Requests().size() - plainBefore, c.plainRequests);
    }
}

} // namespace
} // namespace zevo::test
