// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// FetchPage against the loopback server: what goes on the wire and what comes back.

#include <atomic>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/event_pump.h"
#include "web/fetch_page.h"

namespace zevo::test {
namespace {

const std::vector<std::string> kDefaultLines = {
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
    "Accept: text/html, application/xhtml+xml, */*",
    "Accept-Encoding: gbk, GB2312",
    "Accept-Language: zh-cn",
    "Content-Type: application/x-www-form-urlencoded",
    "Cache-Control: no-cache",
};

// The in arguments of one call; out arguments are always given and start as sentinels, so
// a test can tell which ones the call wrote.
struct Call {
    Text url{};
    int method = 0;
    Text postText{};
    std::optional<Text> sendCookies{};
    Text headers{};
    bool noRedirect = false;
    Text userName{};
    Text password{};
    Text proxy{};
    Text proxyUserName{};
    Text proxyPassword{};
    int timeoutSeconds = 3;
    EventPump pumpEvents{};
};

const Text kUntouched = "untouched";

struct Outcome {
    Text page;
    Text sendCookies;
    Text returnedCookies = kUntouched;
    Text returnedHeaders = kUntouched;
    Text location = kUntouched;
    Text statusText = kUntouched;
    Bytes returnedBody = kUntouched;
};

Outcome Fetch(const Call& call)
{
    Outcome out;
    out.sendCookies = call.sendCookies.value_or(Text());
    out.page = FetchPage(
        call.url, call.method, call.postText, call.sendCookies ? &out.sendCookies : nullptr,
        &out.returnedCookies, call.headers, &out.returnedHeaders, call.noRedirect, call.userName,
        call.password, call.proxy, call.proxyUserName, call.proxyPassword, call.timeoutSeconds,
        &out.location, &out.statusText, &out.returnedBody, call.pumpEvents);
    return out;
}

// The header lines as sent, without the Host line that the transport adds.
std::vector<std::string> LinesWithoutHost(const RecordedRequest& request)
{
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        if (line.rfind("Host: ", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

// Counts the pumps of pending window events through the pump it hands out.
class PumpCounter {
public:
    EventPump Pump()
    {
        return [this] { ++m_count; };
    }
    int Count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
};

TEST(FetchPage, BareGetSendsExactlyTheSixDefaultLinesInOrder)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("hello"); });
    const Outcome out = Fetch({.url = server.Url("/path/page?x=1&y=2")});

    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedRequest request = server.Requests()[0];
    EXPECT_EQ(request.requestLine, "GET /path/page?x=1&y=2 HTTP/1.1");
    EXPECT_EQ(LinesWithoutHost(request), kDefaultLines);
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(out.page, "hello");
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.returnedBody, "hello");
    EXPECT_EQ(out.returnedCookies, "");
    EXPECT_EQ(out.location, kUntouched);
    EXPECT_EQ(out.returnedHeaders.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", 0), 0u);
    EXPECT_EQ(out.returnedHeaders.substr(out.returnedHeaders.size() - 4), "\r\n\r\n");
}

struct HeaderCase {
    const char* name;
    Text headers;
    std::optional<Text> sendCookies;
    std::vector<std::string> expectedLines; // all lines but Host, in order
};

TEST(FetchPage, HeaderBlockFollowsTheCallerLinesAndDefaults)
{
    const auto defaultsWith = [](std::vector<std::string> front, std::vector<std::string> back,
                                 std::vector<std::string> skip = {}) {
        std::vector<std::string> lines = std::move(front);
        for (const std::string& line : kDefaultLines) {
            if (std::find(skip.begin(), skip.end(), line) == skip.end())
                lines.push_back(line);
        }
        lines.insert(lines.end(), back.begin(), back.end());
        return lines;
    };
    const HeaderCase cases[] = {
        {"two caller lines come first", "X-One: 1\r\nX-Two: 2", std::nullopt,
         defaultsWith({"X-One: 1", "X-Two: 2"}, {})},
        {"lower-case user-agent suppresses the default", "user-agent: x", std::nullopt,
         defaultsWith({"user-agent: x"}, {}, {kDefaultLines[0]})},
        {"X-Accept suppresses the default Accept line", "X-Accept: 1", std::nullopt,
         defaultsWith({"X-Accept: 1"}, {}, {kDefaultLines[1]})},
        // The Content-Type test counts letter case, so the default line is added too and
        // replaces the caller's header of the same name.
        {"lower-case content-type is replaced by the default", "content-type: text/plain",
         std::nullopt,
         defaultsWith({"Content-Type: application/x-www-form-urlencoded"}, {}, {kDefaultLines[4]})},
        {"exact Content-Type is kept", "Content-Type: text/plain", std::nullopt,
         defaultsWith({"Content-Type: text/plain"}, {}, {kDefaultLines[4]})},
        {"given cookies follow the defaults", "", Text("a=1"), defaultsWith({}, {"Cookie: a=1"})},
        {"a caller cookie line suppresses the given cookies", "cookie: b=2", Text("a=1"),
         defaultsWith({"cookie: b=2"}, {})},
        {"empty given cookies send no Cookie line", "", Text(), defaultsWith({}, {})},
        {"a caller line repeated replaces the earlier one", "X-A: 1\r\nx-a: 2", std::nullopt,
         defaultsWith({"x-a: 2"}, {})},
        {"an empty value removes the header", "X-Gone: 1\r\nX-Gone:", std::nullopt,
         defaultsWith({}, {})},
        {"non-ASCII travels as UTF-8", Gbk("X-Name: 歌"), Text(Gbk("甲=乙")),
         defaultsWith({"X-Name: 歌"}, {"Cookie: 甲=乙"})},
        // No CR or LF reaches the wire but the line ends the fetcher writes: a caller's line
        // is cut at its first lone CR or LF, the cookie text at its first CR or LF.
        {"LF inside a caller line", "X-A: 1\nX-Evil: 2", std::nullopt,
         defaultsWith({"X-A: 1"}, {})},
        {"CR inside a caller line", "X-A: 1\rX-Evil: 2\r\nX-B: 3", std::nullopt,
         defaultsWith({"X-A: 1", "X-B: 3"}, {})},
        {"a caller line that starts with a break is dropped", "\nX-Evil: 2\r\nX-B: 3", std::nullopt,
         defaultsWith({"X-B: 3"}, {})},
        {"LF inside the cookies", "", Text("a=1\nX-Evil:2"), defaultsWith({}, {"Cookie: a=1"})},
        {"CR LF inside the cookies", "", Text("a=1\r\nX-Evil: 2"),
         defaultsWith({}, {"Cookie: a=1"})},
        {"cookies that start with a break send no Cookie line", "", Text("\rX-Evil: 2"),
         defaultsWith({}, {})},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
        const Outcome out =
            Fetch({.url = server.Url("/h"), .sendCookies = c.sendCookies, .headers = c.headers});
        EXPECT_EQ(out.statusText, "200 OK");
        ASSERT_EQ(server.Requests().size(), 1u);
        const RecordedRequest request = server.Requests()[0];
        EXPECT_EQ(LinesWithoutHost(request), c.expectedLines);
        EXPECT_EQ(request.HeaderCount("X-Evil"), 0);
        for (const std::string& line : request.headerLines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

TEST(FetchPage, HeaderLineWithoutNameFailsBeforeSending)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
    PumpCounter pumps;
    const Outcome out = Fetch({.url = server.Url("/"),
                               .headers = "X-Fine: 1\r\nno colon here",
                               .pumpEvents = pumps.Pump()});
    EXPECT_EQ(out.statusText, Gbk("710 设置协议头失败!"));
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.returnedBody, kUntouched);
    EXPECT_EQ(pumps.Count(), 1);
    EXPECT_TRUE(server.Requests().empty());
}

struct MethodCase {
    int method;
    Text postText;
    std::string verb;
};

TEST(FetchPage, MethodChoosesTheVerbAndTheBodyGoesWithAny)
{
    const MethodCase cases[] = {
        {0, "", "GET"},
        {1, "a=1&b=2", "POST"},
        {2, "", "HEAD"},
        {3, "put body", "PUT"},
        {7, "", "GET"},
        {-1, "q=2", "GET"},
        {1, Gbk("键=值"), "POST"},
        {1, "", "POST"},
        {2, "head body", "HEAD"},
        // Large enough that the transport would otherwise ask for "100 Continue" first.
        {1, std::string(1536 * 1024, 'b'), "POST"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.postText.substr(0, 20));
        RawHttpServer server(
            [](const RecordedRequest& r) { return ScriptedResponse::Ok("m:" + r.method); });
        const Outcome out =
            Fetch({.url = server.Url("/m"), .method = c.method, .postText = c.postText});
        ASSERT_EQ(server.Requests().size(), 1u);
        const RecordedRequest request = server.Requests()[0];
        EXPECT_EQ(request.method, c.verb);
        // The GBK bytes as they stand, whatever the method.
        const Text sentBody = c.postText;
        EXPECT_EQ(request.body, sentBody);
        if (!sentBody.empty()) {
            EXPECT_EQ(request.Header("Content-Length"), std::to_string(c.postText.size()));
        }
        EXPECT_EQ(request.HeaderCount("Content-Type"), 1);
        EXPECT_EQ(request.HeaderCount("Expect"), 0);
        EXPECT_EQ(out.statusText, "200 OK");
        EXPECT_EQ(out.page, c.verb == "HEAD" ? "" : "m:" + c.verb);
    }
}

TEST(FetchPage, HeadWithBodyEndsAtItsAnswerAndIsNotRedirected)
{
    // The server keeps the connection open and sends no body after the HEAD answer: a client
    // waiting for the announced length would stall until the time-out.
    RawHttpServer server([](const RecordedRequest& r) {
        ScriptedResponse response = r.target == "/moved"
                                        ? ScriptedResponse::Status(302, "Found", "0123456789")
                                        : ScriptedResponse::Ok("0123456789");
        response.head += r.target == "/moved" ? "\r\nLocation: /elsewhere" : "";
        response.head += "\r\nConnection: keep-alive\r\nSet-Cookie: h=1";
        return response;
    });
    const auto started = std::chrono::steady_clock::now();
    const Outcome out =
        Fetch({.url = server.Url("/h"), .method = 2, .postText = "q=1", .timeoutSeconds = 5});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.returnedCookies, "h=1");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "HEAD");
    EXPECT_EQ(server.Requests()[0].body, "q=1");

    const Outcome moved =
        Fetch({.url = server.Url("/moved"), .method = 2, .postText = "q=1", .timeoutSeconds = 5});
    EXPECT_EQ(moved.statusText, "302 Found");
    EXPECT_EQ(moved.location, "/elsewhere");
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(FetchPage, CookieWithALoneCrFromOneAnswerIsCutInTheNextRequest)
{
    RawHttpServer server([](const RecordedRequest& r) {
        ScriptedResponse response = ScriptedResponse::Ok("ok");
        if (r.target == "/set")
            response.head += "\r\nSet-Cookie: s=1\rX-Evil: 3";
        return response;
    });
    const Outcome first = Fetch({.url = server.Url("/set"), .sendCookies = Text("a=1")});
    ASSERT_NE(first.sendCookies.find('\r'), Text::npos); // the jar holds what came
    Fetch({.url = server.Url("/next"), .sendCookies = first.sendCookies});
    const RecordedRequest next = server.Requests().back();
    EXPECT_EQ(next.Header("Cookie"), "s=1");
    EXPECT_EQ(next.HeaderCount("X-Evil"), 0);
}

// Heads whose lines end in LF alone are read as if they ended in CR LF.
TEST(FetchPage, HeadWithBareLineFeedsIsReadLineByLine)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse response;
        response.headAsIs = true;
        response.head = "HTTP/1.1 200 OK\nSet-Cookie: a=1; path=/\nSet-Cookie: b=2\n"
                        "Location: /there\nContent-Length: 2\nConnection: close\n\n";
        response.body = "ok";
        return response;
    });
    const Outcome out = Fetch({.url = server.Url("/"), .sendCookies = Text("c=3")});
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.location, "/there");
    EXPECT_EQ(out.page, "ok");
    EXPECT_EQ(out.returnedCookies, "a=1;b=2");
    EXPECT_EQ(out.sendCookies, "a=1; b=2; c=3");
    EXPECT_EQ(out.returnedHeaders,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"
              "Location: /there\r\nContent-Length: 2\r\nConnection: close\r\n\r\n");
}

TEST(FetchPage, BareLineFeedRedirectToARefusingServerIsNoAnswer)
{
    const ClosedPort refusing;
    RawHttpServer server([&refusing](const RecordedRequest&) {
        ScriptedResponse response;
        response.headAsIs = true;
        response.head = "HTTP/1.1 302 Found\nLocation: " + refusing.Url("/gone")
                        + "\nContent-Length: 5\nConnection: close\n\n";
        response.body = "moved";
        return response;
    });
    const Outcome out = Fetch({.url = server.Url("/")});
    EXPECT_EQ(out.statusText, Gbk("712 服务器未响应!"));
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.returnedBody, kUntouched);
}

struct CredentialCase {
    Text userName;
    Text password;
    std::string authorization; // empty: no Authorization line
};

TEST(FetchPage, BasicCredentialsOnlyWithNameAndPassword)
{
    const CredentialCase cases[] = {
        {"user", "pass", "Basic dXNlcjpwYXNz"},
        {"user", "", ""},
        {"", "pass", ""},
    };
    for (const CredentialCase& c : cases) {
        SCOPED_TRACE(c.userName + ":" + c.password);
        RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
        Fetch({.url = server.Url("/a"), .userName = c.userName, .password = c.password});
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].Header("Authorization"), c.authorization);
        EXPECT_EQ(server.Requests()[0].HeaderCount("Authorization"),
                  c.authorization.empty() ? 0 : 1);
    }
}

TEST(FetchPage, AddressInsideTheUrlCarriesNoCredentials)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
    const std::string url = "http://who:secret@127.0.0.1:" + std::to_string(server.Port()) + "/c";
    EXPECT_EQ(Fetch({.url = url}).page, "ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].HeaderCount("Authorization"), 0);
}

TEST(FetchPage, ProxyReceivesTheAbsoluteRequestWithItsCredentials)
{
    RawHttpServer target([](const RecordedRequest&) { return ScriptedResponse::Ok("direct"); });
    RawHttpServer proxy([](const RecordedRequest&) { return ScriptedResponse::Ok("via proxy"); });
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const Outcome out = Fetch({.url = target.Url("/p?q=1"),
                               .userName = "u",
                               .password = "p",
                               .proxy = proxyAddress,
                               .proxyUserName = "pu",
                               .proxyPassword = "pp"});
    EXPECT_EQ(out.page, "via proxy");
    EXPECT_TRUE(target.Requests().empty());
    ASSERT_EQ(proxy.Requests().size(), 1u);
    const RecordedRequest request = proxy.Requests()[0];
    EXPECT_EQ(request.requestLine, "GET " + target.Url("/p?q=1") + " HTTP/1.1");
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic cHU6cHA=");
    EXPECT_EQ(request.Header("Authorization"), "Basic dTpw");
    EXPECT_EQ(request.Header("User-Agent"),
              "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");

    // Without proxy credentials none are sent.
    RawHttpServer bareProxy([](const RecordedRequest&) { return ScriptedResponse::Ok("bare"); });
    EXPECT_EQ(Fetch({.url = target.Url("/"),
                     .proxy = "127.0.0.1:" + std::to_string(bareProxy.Port()),
                     .proxyUserName = "pu"})
                  .page,
              "bare");
    ASSERT_EQ(bareProxy.Requests().size(), 1u);
    EXPECT_EQ(bareProxy.Requests()[0].HeaderCount("Proxy-Authorization"), 0);
}

TEST(FetchPage, SecureRequestTunnelsThroughTheProxy)
{
    RawHttpServer proxy(
        [](const RecordedRequest&) { return ScriptedResponse::Status(403, "Forbidden"); });
    const Outcome out = Fetch({.url = "https://example.invalid/s",
                               .proxy = "127.0.0.1:" + std::to_string(proxy.Port()),
                               .proxyUserName = "pu",
                               .proxyPassword = "pp"});
    // The tunnel was refused, so the request itself never went out.
    EXPECT_EQ(out.statusText, Gbk("711 发送请求失败!"));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].requestLine, "CONNECT example.invalid:443 HTTP/1.1");
    EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic cHU6cHA=");
}

TEST(FetchPage, RedirectIsReportedWithNoRedirectAndFollowedOtherwise)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/start") {
            ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "moved");
            moved.head += "\r\nLocation: /next";
            return moved;
        }
        return ScriptedResponse::Ok("arrived at " + r.target);
    });

    const Outcome held = Fetch({.url = server.Url("/start"), .noRedirect = true});
    EXPECT_EQ(held.statusText, "302 Found");
    EXPECT_EQ(held.location, "/next");
    EXPECT_EQ(held.page, "moved");
    EXPECT_EQ(held.returnedHeaders.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);
    EXPECT_EQ(server.Requests().size(), 1u);

    const Outcome followed = Fetch({.url = server.Url("/start")});
    EXPECT_EQ(followed.statusText, "200 OK");
    EXPECT_EQ(followed.page, "arrived at /next");
    EXPECT_EQ(followed.location, kUntouched); // the final response has no Location line
    EXPECT_EQ(followed.returnedHeaders.find("302"), std::string::npos);
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[2].target, "/next");
    EXPECT_EQ(LinesWithoutHost(server.Requests()[2]), kDefaultLines);
}

// A redirect without a target ("Location:" and nothing after it) is followed nowhere: it is
// the final answer, and its body breaking off is a read that broke off, not a lost answer.
TEST(FetchPage, AnEmptyLocationIsNoRedirect)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "0123456789");
        moved.head += "\r\nLocation:\r\nContent-Length: 100";
        moved.addContentLength = false;
        return moved;
    });
    const Outcome out = Fetch({.url = server.Url("/start")});
    EXPECT_EQ(out.statusText, "302 Found");
    EXPECT_EQ(out.page, "0123456789");
    EXPECT_EQ(out.location, kUntouched); // no "Location: " line
    EXPECT_EQ(server.Requests().size(), 1u);
}

// What the request after a redirect is, by verb and status: a POST becomes a GET without its
// body after 301, 302 and 303 (as browsers and the Windows stacks do); any other verb keeps
// itself and its body, except after a 303, which asks for a GET there: a PUT then ends at
// that answer rather than going on as a PUT without its body.
TEST(FetchPage, ARedirectedRequestKeepsItsBodyOrEndsThere)
{
    struct RedirectCase {
        int method;
        Text body;
        int status;
        const char* nextVerb; // nullptr: not followed
        bool bodyAgain;
    };
    const RedirectCase cases[] = {
        {3, "put body", 301, "PUT", true},    {3, "put body", 302, "PUT", true},
        {3, "put body", 303, nullptr, false}, {3, "put body", 307, "PUT", true},
        {3, "put body", 308, "PUT", true},    {3, "", 302, "PUT", false},
        {1, "a=1", 301, "GET", false},        {1, "a=1", 302, "GET", false},
        {1, "a=1", 303, "GET", false},        {1, "a=1", 307, "POST", true},
        {1, "a=1", 308, "POST", true},        {0, "q=2", 302, "GET", true},
        {0, "q=2", 303, "GET", false},        {0, "q=2", 307, "GET", true},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " [" + c.body + "] " + std::to_string(c.status));
        RawHttpServer server([&c](const RecordedRequest& r) {
            if (r.target != "/start")
                return ScriptedResponse::Ok("arrived by " + r.method);
            ScriptedResponse moved = ScriptedResponse::Status(c.status, "Moved", "moved");
            moved.head += "\r\nLocation: /end";
            return moved;
        });
        const Outcome out =
            Fetch({.url = server.Url("/start"), .method = c.method, .postText = c.body});
        const std::vector<RecordedRequest> requests = server.Requests();
        ASSERT_GE(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, c.body);
        if (!c.nextVerb) {
            EXPECT_EQ(requests.size(), 1u);
            EXPECT_EQ(out.statusText, std::to_string(c.status) + " Moved");
            EXPECT_EQ(out.location, "/end");
            continue;
        }
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].target, "/end");
        EXPECT_EQ(requests[1].method, c.nextVerb);
        EXPECT_EQ(requests[1].body, c.bodyAgain ? c.body : Text());
        if (c.bodyAgain) {
            EXPECT_EQ(requests[1].Header("Content-Length"), std::to_string(c.body.size()));
        }
        EXPECT_EQ(out.statusText, "200 OK");
        EXPECT_EQ(out.page, "arrived by " + std::string(c.nextVerb));
    }
}

TEST(FetchPage, RedirectLegsCarryOnlyTheCookieLineOfTheBlock)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/login") {
            ScriptedResponse moved = ScriptedResponse::Status(302, "Found");
            moved.head += "\r\nSet-Cookie: leg=1; path=/\r\nLocation: /home";
            return moved;
        }
        ScriptedResponse home = ScriptedResponse::Ok("home");
        home.head += "\r\nSet-Cookie: final=2";
        return home;
    });
    struct CookieCase {
        std::optional<Text> given;
        int cookieLines;
        Text jarAfter;
    };
    for (const CookieCase& c :
         {CookieCase{Text("a=1"), 1, "final=2; a=1"}, CookieCase{Text(), 0, "final=2"},
          CookieCase{std::nullopt, 0, ""}}) {
        SCOPED_TRACE(c.given.value_or("(omitted)"));
        const Outcome out = Fetch({.url = server.Url("/login"), .sendCookies = c.given});
        const RecordedRequest second = server.Requests().back();
        EXPECT_EQ(second.target, "/home");
        EXPECT_EQ(second.HeaderCount("Cookie"), c.cookieLines);
        if (c.cookieLines > 0) {
            EXPECT_EQ(second.Header("Cookie"), *c.given);
        }
        EXPECT_EQ(out.sendCookies, c.jarAfter);
        EXPECT_EQ(out.returnedCookies, "final=2"); // the final response's cookies only
    }
}

TEST(FetchPage, LocationLinesMatchWithoutLetterCaseAndTheLastWins)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse response = ScriptedResponse::Ok("x");
        response.head += "\r\nLOCATION: /first\r\nX-Location: /not\r\nlocation: /second";
        return response;
    });
    EXPECT_EQ(Fetch({.url = server.Url("/")}).location, "/second");
}

TEST(FetchPage, RedirectToOtherSchemesIsRefused)
{
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        SCOPED_TRACE(target);
        RawHttpServer server([target](const RecordedRequest&) {
            ScriptedResponse moved = ScriptedResponse::Status(301, "Moved Permanently");
            moved.head += std::string("\r\nLocation: ") + target;
            return moved;
        });
        const Outcome out = Fetch({.url = server.Url("/r")});
        EXPECT_EQ(out.statusText, Gbk("712 服务器未响应!"));
        EXPECT_EQ(out.page, "");
        EXPECT_EQ(out.returnedBody, kUntouched);
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(FetchPage, ResponseCookiesAreCollectedAndMerged)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse response = ScriptedResponse::Ok("c");
        response.head += "\r\nset-cookie: a=1; path=/\r\nSET-COOKIE: b=2";
        return response;
    });

    const Outcome plain = Fetch({.url = server.Url("/")});
    EXPECT_EQ(plain.returnedCookies, "a=1; b=2");
    EXPECT_NE(plain.returnedHeaders.find("\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"),
              std::string::npos);

    const Outcome merged = Fetch({.url = server.Url("/"), .sendCookies = Text("c=3; a=0")});
    EXPECT_EQ(merged.sendCookies, "a=1; b=2; c=3");
    EXPECT_EQ(merged.returnedCookies, "a=1;b=2");

    const Outcome fromEmpty = Fetch({.url = server.Url("/"), .sendCookies = Text()});
    EXPECT_EQ(fromEmpty.sendCookies, "a=1; b=2");
    EXPECT_EQ(fromEmpty.returnedCookies, "a=1;b=2");
}

TEST(FetchPage, ErrorStatusIsNoFailure)
{
    RawHttpServer server([](const RecordedRequest&) {
        return ScriptedResponse::Status(404, "Not Found", "missing page");
    });
    const Outcome out = Fetch({.url = server.Url("/gone")});
    EXPECT_EQ(out.statusText, "404 Not Found");
    EXPECT_EQ(out.page, "missing page");
}

TEST(FetchPage, ZeroByteEndsThePageTextButNotTheBody)
{
    const Bytes body = std::string("ab\0cd", 5);
    RawHttpServer server([body](const RecordedRequest&) { return ScriptedResponse::Ok(body); });
    const Outcome out = Fetch({.url = server.Url("/")});
    EXPECT_EQ(out.returnedBody, body);
    EXPECT_EQ(out.page, "ab");
}

TEST(FetchPage, DeclaredUtf8PageIsDecodedToGbk)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/late")
            return ScriptedResponse::Ok(std::string(1100, ' ') + "<meta charset=\"utf-8\">中文");
        return ScriptedResponse::Ok("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                    "charset=utf-8\">中文");
    });
    EXPECT_EQ(Fetch({.url = server.Url("/")}).page,
              Gbk("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">中文"));
    // A declaration beyond the head is not seen: the bytes stay as they came.
    const Outcome late = Fetch({.url = server.Url("/late")});
    EXPECT_EQ(late.page, late.returnedBody);
    EXPECT_NE(late.page, Gbk(late.returnedBody));
}

struct AddressCase {
    std::string path; // after "http://127.0.0.1:<port>"
    std::string target;
};

TEST(FetchPage, RequestTargetFollowsTheAddress)
{
    const AddressCase cases[] = {
        {"", "/"},
        {"?x=1", "/"},
        {"/", "/"},
        {"/a/b?x=1&y=%20z", "/a/b?x=1&y=%20z"},
        {"/a#fragment", "/a"},
        // Non-ASCII travels as escaped UTF-8.
        {Gbk("/中文?k=值"), "/%E4%B8%AD%E6%96%87?k=%E5%80%BC"},
        {"/a b", "/a%20b"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.path);
        RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
        const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + c.path;
        EXPECT_EQ(Fetch({.url = url}).statusText, "200 OK");
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].target, c.target);
    }
}

TEST(FetchPage, UnusableAddressGives701AndWritesNothingElse)
{
    for (const Text& url : {Text(), Text("127.0.0.1/x"), Text("ftp://127.0.0.1/x"),
                            Text("file:///etc/passwd"), Text("http://"), Text("http:///path")}) {
        SCOPED_TRACE(url);
        PumpCounter pumps;
        const Outcome out = Fetch({.url = url, .pumpEvents = pumps.Pump()});
        EXPECT_EQ(out.statusText, Gbk("701 解析URL地址失败!"));
        EXPECT_EQ(out.page, "");
        EXPECT_EQ(out.returnedHeaders, kUntouched);
        EXPECT_EQ(out.returnedBody, kUntouched);
        EXPECT_EQ(pumps.Count(), 1);
    }
}

TEST(FetchPage, RefusedConnectionGives711)
{
    const ClosedPort refusing;
    PumpCounter pumps;
    const Outcome out =
        Fetch({.url = refusing.Url("/"), .sendCookies = Text("a=1"), .pumpEvents = pumps.Pump()});
    EXPECT_EQ(out.statusText, Gbk("711 发送请求失败!"));
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.sendCookies, "a=1"); // not merged
    EXPECT_EQ(out.returnedCookies, kUntouched);
    EXPECT_EQ(out.location, kUntouched);
    EXPECT_EQ(pumps.Count(), 1);
}

TEST(FetchPage, SilentServerGives712WithinTheTimeout)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse silent;
        silent.neverAnswer = true;
        return silent;
    });
    const auto started = std::chrono::steady_clock::now();
    const Outcome out = Fetch({.url = server.Url("/"), .timeoutSeconds = 1});
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(out.statusText, Gbk("712 服务器未响应!"));
    EXPECT_EQ(out.page, "");
    EXPECT_EQ(out.returnedHeaders, kUntouched);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The one-second wait was honoured, not the 30-second default.
    EXPECT_LT(waited, std::chrono::seconds(10));
}

struct BrokenBodyCase {
    const char* name;
    bool reset; // else the server falls silent
};

TEST(FetchPage, BodyThatBreaksOffKeepsTheBytesSoFar)
{
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: s=9";
    const std::string wireHead = head + "\r\nConnection: close\r\n\r\n";
    for (const BrokenBodyCase c : {BrokenBodyCase{"reset", true}, BrokenBodyCase{"stall", false}}) {
        SCOPED_TRACE(c.name);
        RawHttpServer server([&](const RecordedRequest&) {
            ScriptedResponse response;
            response.head = head;
            response.body = "first part" + std::string(90, 'x');
            response.addContentLength = false;
            const long cut = static_cast<long>(wireHead.size() + 10);
            (c.reset ? response.resetAfterBytes : response.stallAfterBytes) = cut;
            return response;
        });
        PumpCounter pumps;
        const Outcome out =
            Fetch({.url = server.Url("/"), .timeoutSeconds = 1, .pumpEvents = pumps.Pump()});
        // The read failure is reported, then replaced by the status of the response head.
        EXPECT_EQ(out.statusText, "200 OK");
        EXPECT_EQ(out.returnedBody, "first part");
        EXPECT_EQ(out.page, "first part");
        EXPECT_EQ(out.returnedCookies, "s=9");
        EXPECT_EQ(out.returnedHeaders, wireHead);
        // One pump per piece of the head split at CR LF (five of them), two around decoding.
        EXPECT_EQ(pumps.Count(), 5 + 2);
    }
}

TEST(FetchPage, TrickledAnswerSlowerThanNothingIsNoTimeout)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse response = ScriptedResponse::Ok("slow but steady");
        response.trickleMs = 25; // about 2.5 s in all, against a 1 s wait
        return response;
    });
    const Outcome out = Fetch({.url = server.Url("/"), .timeoutSeconds = 1});
    EXPECT_EQ(out.statusText, "200 OK");
    EXPECT_EQ(out.page, "slow but steady");
}

} // namespace
} // namespace zevo::test
