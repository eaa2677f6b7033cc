// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page fetchers against real third-party servers on 127.0.0.1: nginx as the origin and
// tinyproxy as an HTTP proxy, each started for the test with a configuration of its own in a
// temporary folder. A test is skipped when its server is not installed.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_daemon.h"
#include "support/raw_http_server.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"

namespace zevo::test {
namespace {

std::string NginxConfig(const std::string& dir, int port)
{
    return "daemon off;\nmaster_process off;\npid " + dir + "/nginx.pid;\nerror_log " + dir
           + "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
             "  client_body_temp_path "
           + dir + "/body;\n  proxy_temp_path " + dir
           + "/proxy;\n"
             "  fastcgi_temp_path "
           + dir + "/fastcgi;\n  uwsgi_temp_path " + dir
           + "/uwsgi;\n"
             "  scgi_temp_path "
           + dir
           + "/scgi;\n"
             "  server {\n    listen 127.0.0.1:"
           + std::to_string(port)
           + ";\n"
             "    location = /cookies { add_header Set-Cookie \"a=1; Path=/\";"
             " add_header Set-Cookie \"b=2\"; default_type text/plain; return 200 \"two cookies\"; "
             "}\n"
             "    location = /moved { return 302 /cookies; }\n"
             "  }\n}\n";
}

class NginxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_nginx.Running())
            GTEST_SKIP() << "nginx is not installed or did not start";
    }
    std::string Url(const std::string& path) const { return "http://" + m_nginx.Address() + path; }

    LoopbackDaemon m_nginx{FindProgram({"/usr/sbin/nginx", "/usr/bin/nginx"}), NginxConfig,
                           [](const std::string& dir, const std::string& config) {
                               return std::vector<std::string>{"-p",   dir,  "-c",
                                                               config, "-e", dir + "/error.log"};
                           }};
};

TEST_F(NginxTest, PageCookiesAndRedirectReadRight)
{
    for (const char* path : {"/cookies", "/moved"}) {
        SCOPED_TRACE(path);
        Text returnedCookies;
        Text statusText;
        const Text page = FetchPage(Url(path), 0, {}, nullptr, &returnedCookies, {}, nullptr, false,
                                    {}, {}, {}, {}, {}, 5, nullptr, &statusText, nullptr);
        EXPECT_EQ(page, "two cookies");
        EXPECT_EQ(statusText, "200 OK");
        EXPECT_EQ(returnedCookies, "a=1; b=2");

        Text inetCookies;
        EXPECT_EQ(FetchPageInet(Url(path), 0, {}, nullptr, &inetCookies), "two cookies");
        EXPECT_EQ(inetCookies, "a=1; b=2");
    }
}

// nginx keeps the connection open after a HEAD answer that announces a length: a fetcher
// that sent a body with its HEAD must not wait for a response body.
TEST_F(NginxTest, HeadWithABodyEndsAtTheAnswer)
{
    const auto started = std::chrono::steady_clock::now();
    Text statusText;
    Text returnedCookies;
    const Text page = FetchPage(Url("/cookies"), 2, "q=1", nullptr, &returnedCookies, {}, nullptr,
                                false, {}, {}, {}, {}, {}, 5, nullptr, &statusText, nullptr);
    EXPECT_EQ(page, "");
    EXPECT_EQ(statusText, "200 OK");
    EXPECT_EQ(returnedCookies, "a=1; b=2");

    Text returnedHeaders;
    EXPECT_EQ(FetchPageInet(Url("/cookies"), 2, "q=1", nullptr, nullptr, nullptr, &returnedHeaders),
              "");
    EXPECT_EQ(returnedHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

class TinyproxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_proxy.Running())
            GTEST_SKIP() << "tinyproxy is not installed or did not start";
    }

    Tinyproxy m_proxy;
};

// Through a real proxy the origin receives the caller's lines cut at their line breaks, and
// the answer, its cookies and its status come back.
TEST_F(TinyproxyTest, BothFetchersGoThroughAndNoLineBreakGetsAcross)
{
    RawHttpServer origin([](const RecordedRequest&) {
        ScriptedResponse response = ScriptedResponse::Ok("via tinyproxy");
        response.head += "\r\nSet-Cookie: s=1; path=/";
        return response;
    });
    const Text evilHeaders = "X-A: 1\nX-Evil: 2";
    const Text evilCookies = "c=3\r\nX-Evil: 4";

    Text sendCookies = evilCookies;
    Text statusText;
    const Text page =
        FetchPage(origin.Url("/p"), 0, {}, &sendCookies, nullptr, evilHeaders, nullptr, false, {},
                  {}, m_proxy.Address(), {}, {}, 5, nullptr, &statusText, nullptr);
    EXPECT_EQ(page, "via tinyproxy");
    EXPECT_EQ(statusText, "200 OK");

    Text inetCookies = evilCookies;
    Text inetHeaders = evilHeaders;
    EXPECT_EQ(FetchPageInet(origin.Url("/q"), 0, {}, &inetCookies, nullptr, &inetHeaders, nullptr,
                            false, nullptr, m_proxy.Address()),
              "via tinyproxy");

    const std::vector<RecordedRequest> requests = origin.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& request : requests) {
        SCOPED_TRACE(request.requestLine);
        EXPECT_EQ(request.Header("X-A"), "1");
        EXPECT_EQ(request.Header("Cookie"), "c=3");
        EXPECT_EQ(request.HeaderCount("X-Evil"), 0);
        for (const std::string& line : request.headerLines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

} // namespace
} // namespace zevo::test
