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

#include "support/raw_http_server.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

// A port on 127.0.0.1 that was free a moment ago.
int FreePort()
{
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
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// A server program run in the foreground from a configuration written into a temporary
// folder; stopped and its folder removed when the object goes.
class LoopbackDaemon {
public:
    // `makeConfig` gets the folder and the port and returns the configuration text;
    // `makeArgs` gets the folder and the configuration file and returns the arguments.
    template <typename MakeConfig, typename MakeArgs>
    LoopbackDaemon(const std::string& program, MakeConfig makeConfig, MakeArgs makeArgs)
    {
        std::string pattern = (fs::temp_directory_path() / "zevo_daemon_XXXXXX").string();
        if (program.empty() || !::mkdtemp(pattern.data()))
            return;
        m_dir = pattern;
        m_port = FreePort();
        const std::string config = (m_dir / "server.conf").string();
        std::ofstream(config) << makeConfig(m_dir.string(), m_port);
        std::vector<std::string> args = makeArgs(m_dir.string(), config);
        args.insert(args.begin(), program);
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            const std::string log = (m_dir / "output.log").string();
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (out)
                ::dup2(::fileno(out), STDERR_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            if (Accepts(m_port)) {
                m_running = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~LoopbackDaemon()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ignored);
    }
    LoopbackDaemon(const LoopbackDaemon&) = delete;
    LoopbackDaemon& operator=(const LoopbackDaemon&) = delete;

    bool Running() const { return m_running; }
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    fs::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_running = false;
};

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

std::string TinyproxyConfig(const std::string&, int port)
{
    return "Port " + std::to_string(port)
           + "\nListen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\nMaxClients 10\nLogLevel Info\n";
}

class TinyproxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_proxy.Running())
            GTEST_SKIP() << "tinyproxy is not installed or did not start";
    }

    LoopbackDaemon m_proxy{FindProgram({"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"}),
                           TinyproxyConfig, [](const std::string&, const std::string& config) {
                               return std::vector<std::string>{"-d", "-c", config};
                           }};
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
