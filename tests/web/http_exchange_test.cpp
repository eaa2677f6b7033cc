// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one HTTP exchange every fetcher talks through, against servers on 127.0.0.1: how each
// way of ending is reported, the head and body it hands back, its bounds (body cap, stall
// time, redirect limit), its redirect rules and port 0; and the same rules as each fetcher
// passes them on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "os/job_threads.h"
#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "support/tls_test_server.h"
#include "text/gbk.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"
#include "web/http_download.h"
#include "web/http_exchange.h"
#include "web/http_file.h"
#include "web/program_proxy.h"

namespace zevo::test {
namespace {

// libcurl takes no text option longer than 8,000,000 bytes.
const Text kOverlongProxy(8'000'001, 'p');

TEST(HttpExchange, ARefusedOptionEndsTheTextFetchUnsentAndTheCallerUntouched)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("direct"); });
    Text sendCookies = "a=1";
    Text returnedCookies = "stale cookies";
    Text headers = "X-Mine: 1";
    Text returnedHeaders = "stale headers";
    Bytes postBytes;

    const Bytes body =
        FetchPageInet(server.Url("/anti.s"), 1, "abc", &sendCookies, &returnedCookies, &headers,
                      &returnedHeaders, false, &postBytes, kOverlongProxy);

    // The named proxy could not be set: the request must not go out without it.
    EXPECT_EQ(body, "");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(sendCookies, "a=1");
    EXPECT_EQ(returnedCookies, "stale cookies");
    EXPECT_EQ(headers, "X-Mine: 1");
    EXPECT_EQ(returnedHeaders, "stale headers");
    EXPECT_EQ(postBytes, "");
}

TEST(HttpExchange, ARefusedOptionGivesThePageFetcherItsSessionText)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("direct"); });
    Text statusText;

    const Text page = FetchPage(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, false, {},
                                {}, kOverlongProxy, {}, {}, 0, nullptr, &statusText);

    EXPECT_EQ(page, "");
    EXPECT_EQ(statusText, Gbk("702 创建WinHttp会话失败!"));
    EXPECT_TRUE(server.Requests().empty());
}

// Every fetcher that names no proxy of its own takes the program's way: the environment's
// proxy variables while nothing is set, the set proxy over them, "none" past them; an
// explicit proxy argument still wins.
struct ProxyWay {
    const char* name;
    const char* variable; // http_proxy: "" for none, "PROXY" for the test's proxy
    const char* program; // the program's proxy: "PROXY", "DEAD", "none" or ""
    bool throughProxy;
};

class ProgramProxyTest : public ::testing::TestWithParam<ProxyWay> {
protected:
    ~ProgramProxyTest() override
    {
        SetProgramProxy({});
        ::unsetenv("http_proxy");
    }
    std::string Fill(const std::string& text) const
    {
        if (text == "PROXY")
            return m_proxy.Url("");
        if (text == "DEAD")
            return "http://127.0.0.1:" + std::to_string(m_closed.Port());
        return text;
    }

    RawHttpServer m_origin{[](const RecordedRequest&) { return ScriptedResponse::Ok("origin"); }};
    RawHttpServer m_proxy{[](const RecordedRequest&) { return ScriptedResponse::Ok("proxy"); }};
    ClosedPort m_closed;
};

TEST_P(ProgramProxyTest, EveryFetcherTakesTheProgramsWay)
{
    const ProxyWay& way = GetParam();
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    if (*way.variable)
        ::setenv("http_proxy", Fill(way.variable).c_str(), 1);
    SetProgramProxy(Fill(way.program));
    const std::string expected = way.throughProxy ? "proxy" : "origin";

    EXPECT_EQ(FetchPage(m_origin.Url("/page"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                        {}, {}, {}, 5),
              expected);
    EXPECT_EQ(FetchText(m_origin.Url("/text")), expected);
    EXPECT_EQ(HttpReadFile(m_origin.Url("/picture")), expected);
    EXPECT_EQ(HttpReadBoundedFile(m_origin.Url("/cover"), 100, 5), expected);
    ScratchFolder folder("zevo-proxy-");
    const std::string file = folder.Path() + "/song.mp3";
    EXPECT_TRUE(DownloadFile(m_origin.Url("/song"), file, {}, SongDownloadLimits()).complete);
    EXPECT_EQ(ReadFileBytes(file), expected);
    // Through the proxy each request names the whole address.
    const std::vector<RecordedRequest> seen = m_proxy.Requests();
    EXPECT_EQ(seen.size(), way.throughProxy ? 5U : 0U);
    for (const RecordedRequest& request : seen)
        EXPECT_EQ(request.target.rfind(m_origin.Url(""), 0), 0U) << request.target;

    // The caller's own proxy holds whatever the program's is.
    RawHttpServer own([](const RecordedRequest&) { return ScriptedResponse::Ok("own"); });
    EXPECT_EQ(FetchPage(m_origin.Url("/page"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                        "127.0.0.1:" + std::to_string(own.Port()), {}, {}, 5),
              "own");
    EXPECT_EQ(FetchPageInet(m_origin.Url("/inet"), 0, {}, nullptr, nullptr, nullptr, nullptr, false,
                            nullptr, "127.0.0.1:" + std::to_string(own.Port())),
              "own");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramProxyTest,
                         ::testing::Values(ProxyWay{"Direct", "", "", false},
                                           ProxyWay{"Variable", "PROXY", "", true},
                                           ProxyWay{"Setting", "", "PROXY", true},
                                           ProxyWay{"SettingOverVariable", "DEAD", "PROXY", true},
                                           ProxyWay{"NoneOverVariable", "PROXY", "none", false}),
                         [](const ::testing::TestParamInfo<ProxyWay>& info) {
                             return std::string(info.param.name);
                         });

// An address with port 0 names no port: no exchange connects anywhere for it, not even to
// a proxy on its behalf, and every fetcher that hands it on ends unsent.
TEST(HttpExchange, PortZeroIsConnectedToByNoExchange)
{
    RawHttpServer proxy([](const RecordedRequest&) { return ScriptedResponse::Ok("via proxy"); });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const Text address = "http://songs.example.invalid:0/a";
    const auto started = std::chrono::steady_clock::now();

    // Not even a connection: the proxy here only listens and tells whether one came.
    const SilentListener listeningProxy;
    for (const std::string& proxyUrl :
         {"http://127.0.0.1:" + std::to_string(listeningProxy.Port()), std::string()}) {
        SCOPED_TRACE(proxyUrl);
        for (const char* portZero : {"http://songs.example.invalid:0/a", "http://127.0.0.1:0/a",
                                     "https://127.0.0.1:0/a"}) {
            SCOPED_TRACE(portZero);
            HttpRequest request;
            request.address = portZero;
            request.proxy = proxyUrl;
            const HttpResult result = PerformHttpExchange(request);
            EXPECT_EQ(result.failure, HttpFailure::NotSent);
            EXPECT_EQ(result.status, 0);
        }
    }
    EXPECT_FALSE(listeningProxy.HadConnection());

    Text statusText;
    EXPECT_EQ(FetchPage(address, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, proxyAddress,
                        {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("711 发送请求失败!"));
    EXPECT_TRUE(proxy.Requests().empty());

    EXPECT_EQ(HttpReadFile("http://127.0.0.1:0/a"), "");
    EXPECT_EQ(HttpReadBoundedFile("http://127.0.0.1:0/a", 100, 2), "");
    char folder[] = "/tmp/zevo-port0-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/song.mp3";
    const DownloadOutcome outcome = DownloadFile("http://127.0.0.1:0/a", file, {});
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.complete);
    EXPECT_NE(::access(file.c_str(), F_OK), 0);
    ::rmdir(folder);
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// The text fetcher alone reads port 0 as the scheme's default, as its port rule says, so its
// request does reach the proxy, for the default port.
TEST(HttpExchange, TheTextFetcherReadsPortZeroAsTheDefaultPort)
{
    RawHttpServer proxy([](const RecordedRequest&) { return ScriptedResponse::Ok("via proxy"); });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const Text address = "http://songs.example.invalid:0/a";
    const auto started = std::chrono::steady_clock::now();

    EXPECT_EQ(FetchPageInet(address, 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                            proxyAddress),
              "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].requestLine, "GET http://songs.example.invalid/a HTTP/1.1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Port 0 named by a redirect is no more a port than one in the caller's address: the
// proxy is never asked for it, by any of the fetchers that may go through one.
TEST(HttpExchange, ARedirectToPortZeroIsNotFollowedThroughAProxy)
{
    RawHttpServer proxy([](const RecordedRequest& request) {
        if (request.target.find(":0") != std::string::npos)
            return ScriptedResponse::Ok("port zero");
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found");
        moved.head += request.target.ends_with("/s")
                          ? "\r\nLocation: https://songs.example.invalid:0/x"
                          : "\r\nLocation: http://songs.example.invalid:0/x";
        return moved;
    });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const auto started = std::chrono::steady_clock::now();

    Text statusText;
    EXPECT_EQ(FetchPage("http://songs.example.invalid/a", 0, {}, nullptr, nullptr, {}, nullptr,
                        false, {}, {}, proxyAddress, {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("712 服务器未响应!"));
    EXPECT_NE(FetchPageInet("http://songs.example.invalid/b", 0, {}, nullptr, nullptr, nullptr,
                            nullptr, false, nullptr, proxyAddress),
              "port zero");

    // Nor is a tunnel asked for on its behalf.
    EXPECT_EQ(FetchPage("http://songs.example.invalid/s", 0, {}, nullptr, nullptr, {}, nullptr,
                        false, {}, {}, proxyAddress, {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("712 服务器未响应!"));

    ASSERT_EQ(proxy.Requests().size(), 3u);
    EXPECT_EQ(proxy.Requests()[0].target, "http://songs.example.invalid/a");
    EXPECT_EQ(proxy.Requests()[1].target, "http://songs.example.invalid/b");
    EXPECT_EQ(proxy.Requests()[2].target, "http://songs.example.invalid/s");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// The exchange itself, as its callers take it.

HttpRequest Asking(const std::string& address)
{
    HttpRequest request;
    request.address = address;
    return request;
}

ScriptedResponse Moved(int code, const std::string& to)
{
    ScriptedResponse moved = ScriptedResponse::Status(code, "Moved", "moved");
    moved.head += "\r\nLocation: " + to;
    return moved;
}

// "/hopN" leads through N redirects to "/hop0", which answers.
ScriptedResponse Hops(const std::string& target)
{
    const int left = std::atoi(target.c_str() + 4);
    return left > 0 ? Moved(302, "/hop" + std::to_string(left - 1))
                    : ScriptedResponse::Ok("end of hops");
}

struct RefusalCase {
    const char* what;
    std::function<void(HttpRequest&)> spoil;
    HttpFailure failure;
};

// Whatever cannot be put to libcurl ends the exchange before any byte goes out, with a value
// of its own for each part, so that a caller can name it.
TEST(HttpExchange, WhatCannotBeAskedEndsItBeforeAnythingIsSent)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("sent"); });
    const std::string overlong(8'000'001, 'x');
    const BasicCredentials longName{overlong, "pw"};
    const BasicCredentials longPassword{"name", overlong};
    const RefusalCase cases[] = {
        {"empty address", [](HttpRequest& r) { r.address = ""; }, HttpFailure::BadAddress},
        {"no http address", [](HttpRequest& r) { r.address = "ftp://127.0.0.1/x"; },
         HttpFailure::BadAddress},
        {"no host", [](HttpRequest& r) { r.address = "http:///x"; }, HttpFailure::BadAddress},
        {"proxy too long", [&](HttpRequest& r) { r.proxy = overlong; },
         HttpFailure::SessionRefused},
        {"verb too long", [&](HttpRequest& r) { r.verb = overlong; }, HttpFailure::MethodRefused},
        {"user name too long", [&](HttpRequest& r) { r.serverLogin = longName; },
         HttpFailure::CredentialsRefused},
        {"proxy password too long", [&](HttpRequest& r) { r.proxyLogin = longPassword; },
         HttpFailure::CredentialsRefused},
        {"redirect limit below -1", [](HttpRequest& r) { r.maxRedirects = -2; },
         HttpFailure::RedirectsRefused},
        {"header lines that cannot be sent", [](HttpRequest& r) { r.headerLines.reset(); },
         HttpFailure::HeadersRefused},
        {"agent too long", [&](HttpRequest& r) { r.userAgent = overlong; },
         HttpFailure::HeadersRefused},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest request = Asking(server.Url("/a"));
        request.body = "body";
        c.spoil(request);
        const HttpResult result = PerformHttpExchange(request);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_TRUE(EndedBeforeTransfer(result.failure));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.head, "");
        EXPECT_EQ(result.body, "");
    }
    EXPECT_TRUE(server.Requests().empty());

    // Asked whole, the same request goes out.
    HttpRequest whole = Asking(server.Url("/a"));
    whole.body = "body";
    EXPECT_EQ(PerformHttpExchange(whole).failure, HttpFailure::None);
    EXPECT_FALSE(EndedBeforeTransfer(HttpFailure::None));
    EXPECT_EQ(server.Requests().size(), 1u);
}

struct EndCase {
    const char* what;
    std::string address;
    HttpFailure failure;
    long status;
    bool headComplete;
    std::string body;
};

// Every way a transfer that was tried can end, as the fetchers tell them apart: an error
// status is an answer like any other; nothing sent, no answer and an answer that broke off
// are three different things.
TEST(HttpExchange, EachWayOfEndingHasItsValue)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/ok")
            return ScriptedResponse::Ok("whole");
        if (r.target == "/missing")
            return ScriptedResponse::Status(404, "Not Found", "no such page");
        if (r.target == "/gopher")
            return Moved(302, "gopher://127.0.0.1/");
        ScriptedResponse cut = ScriptedResponse::Ok(std::string(50, 'z'));
        // The head of this answer is 83 bytes long.
        cut.resetAfterBytes = r.target == "/closed" ? 0 : r.target == "/in-head" ? 20 : 100;
        return cut;
    });
    RawHttpServer tunnelRefusing(
        [](const RecordedRequest&) { return ScriptedResponse::Status(403, "Forbidden"); });
    TlsTestServer untrusted([](const std::string&) { return TlsAnswer{200, "", "secure"}; });
    ASSERT_TRUE(untrusted.Running());
    const ClosedPort refusing;

    const EndCase cases[] = {
        {"complete", server.Url("/ok"), HttpFailure::None, 200, true, "whole"},
        {"error status", server.Url("/missing"), HttpFailure::None, 404, true, "no such page"},
        {"connection refused", refusing.Url("/"), HttpFailure::NotSent, 0, false, ""},
        {"no secure channel", "https://127.0.0.1:" + std::to_string(server.Port()) + "/ok",
         HttpFailure::NotSent, 0, false, ""},
        {"untrusted certificate", untrusted.Url("/"), HttpFailure::NotSent, 0, false, ""},
        {"closed without an answer", server.Url("/closed"), HttpFailure::NoResponse, 0, false, ""},
        {"closed inside the head", server.Url("/in-head"), HttpFailure::NoResponse, 200, false, ""},
        {"redirect that cannot be followed", server.Url("/gopher"), HttpFailure::NoResponse, 302,
         true, ""},
        {"body broke off", server.Url("/cut"), HttpFailure::BrokeOff, 200, true,
         std::string(17, 'z')},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest request = Asking(c.address);
        request.connectMs = 1000; // a server that never finishes the handshake
        const HttpResult result = PerformHttpExchange(request);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(EndedBeforeTransfer(result.failure));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.headComplete, c.headComplete);
        EXPECT_EQ(result.body, c.body);
    }
    EXPECT_EQ(untrusted.RequestCount(), 0);

    // A proxy that refuses the tunnel of a secure request: nothing reached the server.
    HttpRequest tunnelled = Asking("https://songs.example.invalid/a");
    tunnelled.proxy = tunnelRefusing.Url("");
    EXPECT_EQ(PerformHttpExchange(tunnelled).failure, HttpFailure::NotSent);
    ASSERT_EQ(tunnelRefusing.Requests().size(), 1u);
    EXPECT_EQ(tunnelRefusing.Requests()[0].method, "CONNECT");
}

// The head handed back is the final answer's as it arrived, every line ending in CR LF:
// the heads of redirects followed and of interim answers are dropped.
TEST(HttpExchange, TheHeadIsTheFinalAnswersAsReceived)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/moved")
            return Moved(301, "/lf");
        if (r.target == "/interim") {
            ScriptedResponse two;
            two.head = "HTTP/1.1 100 Continue\r\n\r\n"
                       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n";
            two.headAsIs = true;
            two.body = "two";
            return two;
        }
        ScriptedResponse lf;
        lf.head = "HTTP/1.1 200 Fine\nSet-Cookie: a=1\nContent-Length: 2\n\n";
        lf.headAsIs = true;
        lf.body = "lf";
        return lf;
    });
    const std::string lfHead = "HTTP/1.1 200 Fine\r\nSet-Cookie: a=1\r\nContent-Length: 2\r\n\r\n";

    HttpResult result = PerformHttpExchange(Asking(server.Url("/moved")));
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_TRUE(result.headComplete);
    EXPECT_EQ(result.head, lfHead);
    EXPECT_EQ(result.body, "lf");

    HttpRequest unfollowed = Asking(server.Url("/moved"));
    unfollowed.followRedirects = false;
    result = PerformHttpExchange(unfollowed);
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.status, 301);
    EXPECT_EQ(result.head.rfind("HTTP/1.1 301 Moved\r\n", 0), 0u);
    EXPECT_NE(result.head.find("\r\nLocation: /lf\r\n"), std::string::npos);
    EXPECT_EQ(result.head.substr(result.head.size() - 4), "\r\n\r\n");
    EXPECT_EQ(result.body, "moved");

    result = PerformHttpExchange(Asking(server.Url("/interim")));
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.head, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(result.body, "two");
}

// The kept body stops at its cap and the transfer with it, also for a body without end;
// a body handed to a sink is not kept, so the cap leaves it alone.
TEST(HttpExchange, TheKeptBodyStopsAtItsCap)
{
    const std::string big(5000, 'c');
    RawHttpServer server([&big](const RecordedRequest& r) {
        ScriptedResponse response = ScriptedResponse::Ok(big);
        if (r.target == "/endless") {
            response.addContentLength = false;
            response.endlessBody = true;
        }
        return response;
    });
    const auto started = std::chrono::steady_clock::now();

    HttpRequest request = Asking(server.Url("/big"));
    request.maxBodyBytes = 10;
    HttpResult result = PerformHttpExchange(request);
    EXPECT_EQ(result.failure, HttpFailure::BrokeOff);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, std::string(10, 'c'));

    request.maxBodyBytes = big.size();
    result = PerformHttpExchange(request);
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.body, big);

    HttpRequest endless = Asking(server.Url("/endless"));
    endless.maxBodyBytes = 1 << 20;
    result = PerformHttpExchange(endless);
    EXPECT_EQ(result.failure, HttpFailure::BrokeOff);
    EXPECT_EQ(result.body.size(), size_t{1} << 20);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    std::string sunk;
    request.maxBodyBytes = 10;
    request.bodySink = [&sunk](std::string_view bytes, const ArrivingResponse&) {
        sunk.append(bytes);
        return true;
    };
    result = PerformHttpExchange(request);
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(sunk, big);
    EXPECT_EQ(result.body, "");
}

// The stall time is a wait for the next byte, not a limit on the whole: a server that falls
// silent is given up after it, one that keeps sending slowly is waited for.
TEST(HttpExchange, TheStallGuardEndsSilenceNotSlowness)
{
    RawHttpServer server([](const RecordedRequest& r) {
        ScriptedResponse response = ScriptedResponse::Ok(std::string(200, 's'));
        if (r.target == "/silent")
            response.neverAnswer = true;
        else if (r.target == "/stalls")
            response.stallAfterBytes = 100; // the 84-byte head and 16 bytes of the body
        else
            response.trickleMs = 10; // about 3 s in all, no pause longer than a line's
        return response;
    });
    struct StallCase {
        const char* path;
        HttpFailure failure;
        std::string body;
        bool outlastsTheStallTime;
    };
    const StallCase cases[] = {
        {"/silent", HttpFailure::NoResponse, "", false},
        {"/stalls", HttpFailure::BrokeOff, std::string(16, 's'), false},
        {"/trickles", HttpFailure::None, std::string(200, 's'), true},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = Asking(server.Url(c.path));
        request.stallMs = 1000;
        const auto started = std::chrono::steady_clock::now();
        const HttpResult result = PerformHttpExchange(request);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.body, c.body);
        if (c.outlastsTheStallTime)
            EXPECT_GT(elapsed, std::chrono::milliseconds(request.stallMs));
        else
            EXPECT_LT(elapsed, std::chrono::seconds(5));
    }
}

// Redirects are followed up to the limit, 10 unless a caller asks for more, and each verb
// goes on as its callers rely on.
TEST(HttpExchange, RedirectsGoOnUpToTheLimitAndKeepTheirVerbs)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target.starts_with("/hop"))
            return Hops(r.target);
        if (r.target == "/found")
            return Moved(302, "/end");
        if (r.target == "/see-other")
            return Moved(303, "/end");
        if (r.target == "/head") {
            // Keeps the connection open after announcing a body that a HEAD never gets.
            ScriptedResponse head = ScriptedResponse::Status(200, "OK", std::string(100, 'h'));
            head.head += "\r\nConnection: keep-alive";
            return head;
        }
        return ScriptedResponse::Ok(r.method + " " + r.body);
    });
    const auto requestsSince = [&server](size_t before) {
        std::vector<RecordedRequest> all = server.Requests();
        return std::vector<RecordedRequest>(all.begin() + static_cast<long>(before), all.end());
    };

    HttpResult result = PerformHttpExchange(Asking(server.Url("/hop10")));
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.body, "end of hops");
    result = PerformHttpExchange(Asking(server.Url("/hop11")));
    EXPECT_EQ(result.failure, HttpFailure::NoResponse);
    EXPECT_EQ(result.status, 302);
    HttpRequest longer = Asking(server.Url("/hop20"));
    longer.maxRedirects = 20;
    EXPECT_EQ(PerformHttpExchange(longer).failure, HttpFailure::None);

    struct VerbCase {
        const char* verb;
        const char* start;
        std::string finalLine;
        std::string finalBody;
        long status;
    };
    const VerbCase verbs[] = {
        {"POST", "/found", "GET /end HTTP/1.1", "", 200},
        {"PUT", "/found", "PUT /end HTTP/1.1", "abc", 200},
        {"DELETE", "/found", "DELETE /end HTTP/1.1", "abc", 200},
        {"PUT", "/see-other", "PUT /see-other HTTP/1.1", "abc", 303},
    };
    for (const VerbCase& c : verbs) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.start);
        const size_t before = server.Requests().size();
        HttpRequest request = Asking(server.Url(c.start));
        request.verb = c.verb;
        request.body = "abc";
        result = PerformHttpExchange(request);
        EXPECT_EQ(result.failure, HttpFailure::None);
        EXPECT_EQ(result.status, c.status);
        const std::vector<RecordedRequest> sent = requestsSince(before);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().requestLine, c.finalLine);
        EXPECT_EQ(sent.back().body, c.finalBody);
    }

    // A HEAD with a body ends at its answer's head, though the connection stays open.
    const auto started = std::chrono::steady_clock::now();
    HttpRequest head = Asking(server.Url("/head"));
    head.verb = "HEAD";
    head.body = "q=1";
    result = PerformHttpExchange(head);
    EXPECT_EQ(result.failure, HttpFailure::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// A transfer that another thread gives up on ends soon after, whatever the server does:
// silent from the start, silent after a few bytes, or trickling without end.
TEST(HttpExchange, ACancelledTransferEndsWithinASecondOrSo)
{
    const struct {
        const char* name;
        ScriptedResponse answer;
    } rows[] = {
        {"silent",
         [] {
             ScriptedResponse answer;
             answer.neverAnswer = true;
             return answer;
         }()},
        {"stalls",
         [] {
             ScriptedResponse answer = ScriptedResponse::Ok(std::string(1000, 'x'));
             answer.stallAfterBytes = 100;
             return answer;
         }()},
        {"trickles",
         [] {
             ScriptedResponse answer = ScriptedResponse::Ok("tick");
             answer.addContentLength = false;
             answer.endlessBody = true;
             answer.trickleMs = 20;
             return answer;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RawHttpServer server([&row](const RecordedRequest&) { return row.answer; });
        char name[] = "/tmp/zevo-cancel-XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::unlink(name);
        std::atomic<bool> cancelled{false};
        DownloadLimits limits; // a minute of silence before the stall guard would end it
        limits.cancelled = &cancelled;
        std::thread canceller([&cancelled] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelled = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const DownloadOutcome outcome = DownloadIntoFile(server.Url("/song.mp3"), fd, {}, limits);
        const auto took = std::chrono::steady_clock::now() - start;
        canceller.join();
        ::close(fd);
        EXPECT_FALSE(outcome.complete);
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

// A job's cancel ends its exchange whatever the server does, long before the stall time
// would: the silent server and the one that trickles forever alike.
TEST(HttpExchange, ACancelledJobsExchangeEndsAsNoSuccess)
{
    using namespace std::chrono_literals;
    RawHttpServer server([](const RecordedRequest& r) {
        ScriptedResponse response = ScriptedResponse::Ok("");
        if (r.target == "/silent") {
            response.neverAnswer = true;
        } else {
            response.head = "HTTP/1.1 200 OK";
            response.addContentLength = false;
            response.endlessBody = true;
            response.trickleMs = 50;
        }
        return response;
    });
    for (const char* path : {"/silent", "/trickles"}) {
        SCOPED_TRACE(path);
        std::atomic<bool> ended{false};
        std::atomic<bool> succeeded{true};
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start([&] {
            HttpRequest request = Asking(server.Url(path));
            succeeded = PerformHttpExchange(request).failure == HttpFailure::None;
            ended = true;
        }));
        // The request is in the server's log before the cancel.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (server.Requests().size() < (std::string(path) == "/silent" ? 1u : 2u)
               && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(ended.load());
        const auto cancelled = std::chrono::steady_clock::now();
        jobs.CancelAll();
        jobs.JoinAll();
        EXPECT_TRUE(ended.load());
        EXPECT_FALSE(succeeded.load());
        // Far below the minute of the stall time; the goal (a second) is measured in bench/.
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 20s);
    }
}

} // namespace
} // namespace zevo::test
