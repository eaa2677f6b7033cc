// Secure requests against a TLS server on 127.0.0.1. Its certificate is made for the run and
// is trusted by nothing but the test's own libcurl handle: the page fetchers keep checking
// certificates and must refuse it.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "support/raw_http_server.h"
#include "support/tls_test_server.h"
#include "text/gbk.h"
#include "web/curl_handle.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"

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

size_t KeepBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

TEST(SecureFetch, ServerWithAnUntrustedCertificateIsRefusedByBothFetchers)
{
    TlsTestServer server(RedirectingTo("/end"));
    ASSERT_TRUE(server.Running());

    Text statusText;
    const Text page = FetchPage(server.Url("/end"), 0, {}, nullptr, nullptr, {}, nullptr, false,
                                {}, {}, {}, {}, {}, 5, nullptr, &statusText, nullptr);
    EXPECT_EQ(page, "");
    EXPECT_EQ(statusText, Gbk("711 发送请求失败!"));

    Text returnedHeaders;
    EXPECT_EQ(FetchPageInet(server.Url("/end"), 0, {}, nullptr, nullptr, nullptr,
                            &returnedHeaders),
              "");
    EXPECT_EQ(returnedHeaders, std::string(5000, ' '));
    EXPECT_EQ(server.RequestCount(), 0);
}

struct RedirectCase {
    const char* what;
    bool secureStart;      // what LimitRedirectProtocols is told
    const char* start;     // "https", or on plain http: "/first" (on to the https leg), "/hop"
    bool toPlain;          // the https leg's redirect leads to plain http, else to https
    CURLcode code;
    std::string body;
    size_t plainRequests;
};

// The fetchers limit a secure request's redirects this way. The handle here trusts the
// run's certificate, so the secure leg succeeds and the redirect itself is what is judged.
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
        {"https to http is refused", true, "https", true, CURLE_UNSUPPORTED_PROTOCOL, "", 0},
        {"https to https is followed", true, "https", false, CURLE_OK, "secure end", 0},
        {"http to http is followed", false, "/hop", true, CURLE_OK, "in the clear", 2},
        {"http to https to http is refused", false, "/first", true, CURLE_ABORTED_BY_CALLBACK, "",
         1},
        {"http to https to https is followed", false, "/first", false, CURLE_OK, "secure end", 1},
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
        CurlHandle curl;
        std::string body;
        const std::string start = std::string(c.start) == "https" ? server->Url("/start")
                                                                  : plain.Url(c.start);
        ASSERT_TRUE(curl.Set(CURLOPT_URL, start.c_str()));
        ASSERT_TRUE(curl.Set(CURLOPT_CAINFO, server->CaFile().c_str()));
        ASSERT_TRUE(curl.Set(CURLOPT_FOLLOWLOCATION, 1L));
        ASSERT_TRUE(curl.Set(CURLOPT_PROXY, ""));
        ASSERT_TRUE(curl.Set(CURLOPT_WRITEFUNCTION, &KeepBody));
        ASSERT_TRUE(curl.Set(CURLOPT_WRITEDATA, static_cast<void*>(&body)));
        ASSERT_TRUE(curl.Set(CURLOPT_TIMEOUT, 10L));
        ASSERT_TRUE(LimitRedirectProtocols(curl, c.secureStart));

        EXPECT_EQ(curl_easy_perform(curl.Get()), c.code);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(plain.Requests().size() - plainBefore, c.plainRequests);
    }
}

} // namespace
} // namespace zevo::test
