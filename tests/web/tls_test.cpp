// Secure requests against a TLS server on 127.0.0.1. Its certificate is made for the run with
// the openssl tool (the tests are skipped without it) and is trusted by nothing but the test's
// own libcurl handle: the page fetchers keep checking certificates and must refuse it.

// The cpp-httplib package builds with OpenSSL support: its TLS server is available.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/curl_handle.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1 in a temporary folder, removed afterwards.
class Certificate {
public:
    Certificate()
    {
        std::string pattern = (fs::temp_directory_path() / "zevo_tls_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_dir = pattern;
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 2 -keyout '"
            + KeyFile() + "' -out '" + CertFile() + "' >/dev/null 2>&1";
        m_made = std::system(command.c_str()) == 0 && fs::exists(CertFile());
    }
    ~Certificate()
    {
        std::error_code ignored;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ignored);
    }
    bool Made() const { return m_made; }
    std::string CertFile() const { return (m_dir / "cert.pem").string(); }
    std::string KeyFile() const { return (m_dir / "key.pem").string(); }

private:
    fs::path m_dir;
    bool m_made = false;
};

// An HTTPS server on 127.0.0.1: "/start" redirects to the address given, "/end" answers.
class TlsServer {
public:
    TlsServer(const Certificate& certificate, std::string redirectTarget)
        : m_server(certificate.CertFile().c_str(), certificate.KeyFile().c_str())
    {
        m_server.Get("/start", [this, redirectTarget](const httplib::Request&,
                                                      httplib::Response& response) {
            ++m_requests;
            response.status = 302;
            response.set_header("Location", redirectTarget);
            response.set_content("moved", "text/plain");
        });
        m_server.Get("/end", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_content("secure end", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Connections made before the loop runs wait in the listening socket's backlog.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~TlsServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Requests() const { return m_requests; }

private:
    httplib::SSLServer m_server;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

size_t KeepBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

TEST(SecureFetch, ServerWithAnUntrustedCertificateIsRefusedByBothFetchers)
{
    const Certificate certificate;
    if (!certificate.Made())
        GTEST_SKIP() << "the openssl tool could not make a certificate";
    TlsServer server(certificate, "/end");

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
    EXPECT_EQ(server.Requests(), 0);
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
    const Certificate certificate;
    if (!certificate.Made())
        GTEST_SKIP() << "the openssl tool could not make a certificate";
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
            std::make_unique<TlsServer>(certificate, c.toPlain ? plain.Url("/x") : "/end");
        {
            const std::lock_guard lock(secureStartMutex);
            secureStart = server->Url("/start");
        }
        CurlHandle curl;
        std::string body;
        const std::string start = std::string(c.start) == "https" ? server->Url("/start")
                                                                  : plain.Url(c.start);
        ASSERT_TRUE(curl.Set(CURLOPT_URL, start.c_str()));
        ASSERT_TRUE(curl.Set(CURLOPT_CAINFO, certificate.CertFile().c_str()));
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
