// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The second page fetcher on the wire, against recording servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "web/cookies.h"
#include "web/fetch_page_inet.h"

namespace zevo {
namespace {

using test::RawHttpServer;
using test::RecordedRequest;
using test::ScriptedResponse;

// Drives FetchText and FetchPageInet against RawHttpServer instances on 127.0.0.1. Each test
// checks both what the fetcher returns through its out-parameters and what the server recorded on
// the wire. FetchPageInet takes the address, a method number, post text, and pointers to the
// cookies to send, the cookies returned, the caller's header block and the returned head; then a
// no-redirect flag, a pointer to post bytes and a proxy address. Tests pass null for any pointer
// they do not inspect. A Call starts every field at a known value, so a test can see whether the
// fetcher kept or rewrote it.
const Text kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The Content-Type line the fetcher appends unless the caller's block has its own.
const Text kFormType = "Content-Type: application/x-www-form-urlencoded";

// Every variable the fetcher may rewrite, preset to values it must either keep or replace.
struct Call {
    Text sendCookies;
    // No successful call leaves this text behind, so finding it afterwards proves the field was
    // not touched.
    Text returnedCookies = "stale cookies";
    Text headers;
    Text returnedHeaders = "stale headers";
    Bytes postBytes;
};

// The header lines of a request without the Host line that the client adds itself.
std::vector<std::string> LinesWithoutHost(const RecordedRequest& request)
{
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        // rfind from position 0 is a prefix test; dropping the Host line lets the expected lists
        // start with the fetcher's own lines.
        if (line.rfind("Host:", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

// A head that the server sends as it stands: it carries its own length and Connection line.
ScriptedResponse Exact(std::string head, std::string body)
{
    ScriptedResponse response;
    // Example: the body "body" gives the lines Content-Length: 4 and Connection: close, as the
    // returned head in CollectsCookiesAndRespellsHeaders shows.
    response.head = std::move(head) + "\r\nContent-Length: " + std::to_string(body.size())
                    + "\r\nConnection: close";
    response.body = std::move(body);
    return response;
}

TEST(FetchTextTest, SendsPlainGetWithDefaultHeaders)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("hello"); });
    const Text url = server.Url("/anti.s?type=convert_url&rid=7");

    EXPECT_EQ(FetchText(url), "hello");

    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& request = requests[0];
    EXPECT_EQ(request.requestLine, "GET /anti.s?type=convert_url&rid=7 HTTP/1.1");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    // After Host come User-Agent, Accept, Referer carrying the address itself, Accept-Language and
    // the form Content-Type, in that order, even on a GET with no body.
    const std::vector<std::string> expected = {"User-Agent: " + kDefaultAgent, "Accept: */*",
                                               "Referer: " + url, "Accept-Language: zh-cn",
                                               kFormType};
    EXPECT_EQ(LinesWithoutHost(request), expected);
    EXPECT_EQ(request.HeaderCount("Host"), 1);
    EXPECT_TRUE(request.body.empty());
}

TEST(FetchTextTest, CutsBodyAtZeroByte)
{
    const Bytes body("ab\0cd", 5);
    RawHttpServer server([&body](const RecordedRequest&) { return ScriptedResponse::Ok(body); });

    // FetchText stops at the first zero byte, while FetchPageInet returns all five bytes.
    EXPECT_EQ(FetchText(server.Url("/z")), "ab");
    EXPECT_EQ(FetchPageInet(server.Url("/z")), body);
}

TEST(FetchPageInetTest, CompletesCallerHeadersAndPicksAgent)
{
    struct Row {
        const char* name;
        Text headers;
        Text sendCookies;
        bool supplyCookies;
        Text expectedHeaders; // "<url>" stands for the address
        Text agentLine; // the User-Agent line the client adds, empty when the caller has one
    };
    // The lines the fetcher appends after Accept when the caller gave none of them.
    const Text tail = "\r\nReferer: <url>\r\nAccept-Language: zh-cn\r\n" + kFormType;
    // A lower-case accept line does not count, so that row gets a default Accept line too. A
    // caller's Referer keeps the address out of the Referer line, and a caller's Content-Type
    // drops the form line. Cookies become a last Cookie line whether given as pairs or as a whole
    // Cookie line; an empty supplied text adds nothing. When the caller names a User-Agent in any
    // case, the client adds no agent line of its own.
    const std::vector<Row> rows = {
        {"OtherAccept", "Accept: text/html", "", false, "Accept: text/html" + tail,
         "User-Agent: " + kDefaultAgent},
        {"LowerCaseAccept", "accept: text/html", "", false,
         "accept: text/html\r\nAccept: */*" + tail, "User-Agent: " + kDefaultAgent},
        {"LowerCaseAgentOnly", "user-agent:  Probe/1.0", "", false,
         "user-agent:  Probe/1.0\r\nAccept: */*" + tail, ""},
        {"AgentAmongOthers", "X-Test: 1\r\nUser-Agent:  Probe/2.0 \r\nReferer: http://r/", "",
         false,
         "X-Test: 1\r\nUser-Agent:  Probe/2.0 \r\nReferer: http://r/\r\nAccept: */*\r\n"
         "Accept-Language: zh-cn\r\n"
             + kFormType,
         ""},
        // The agent comes from the text after the first colon here; its line break must not
        // reach the wire as a line of its own.
        {"AgentTextWithLineBreak", "X-Note: user-agent: a\r\nX-Other: b", "", false,
         "X-Note: user-agent: a\r\nX-Other: b\r\nAccept: */*" + tail, "User-Agent: user-agent: a"},
        {"OwnContentType", "Content-Type: text/plain", "", false,
         "Content-Type: text/plain\r\nAccept: */*\r\nReferer: <url>\r\nAccept-Language: zh-cn",
         "User-Agent: " + kDefaultAgent},
        {"CookiePairs", "", "a=1; b=2", true, "Accept: */*" + tail + "\r\nCookie: a=1; b=2",
         "User-Agent: " + kDefaultAgent},
        {"CookieLine", "", "Cookie: z=9", true, "Accept: */*" + tail + "\r\nCookie: z=9",
         "User-Agent: " + kDefaultAgent},
        {"EmptyCookiesSupplied", "", "", true, "Accept: */*" + tail,
         "User-Agent: " + kDefaultAgent},
    };

    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Text url = server.Url(std::string("/h/") + row.name);
        Call call;
        call.headers = row.headers;
        call.sendCookies = row.sendCookies;
        // The count before the call ties the last recorded request to this row, since all rows
        // share one server.
        const std::size_t before = server.Requests().size();

        // Passing null means no cookies are supplied. EmptyCookiesSupplied passes a pointer to
        // empty text instead, with the same wire result.
        Text* sendCookies = row.supplyCookies ? &call.sendCookies : nullptr;
        const Bytes body =
            FetchPageInet(url, 0, {}, sendCookies, &call.returnedCookies, &call.headers);

        EXPECT_EQ(body, "ok");
        Text expected = row.expectedHeaders;
        // Only the first <url> is replaced; no row holds more than one, and some hold none.
        if (const std::size_t at = expected.find("<url>"); at != Text::npos)
            expected.replace(at, 5, url);
        // headers is rewritten to the completed block as sent, without the client's own User-Agent
        // line.
        EXPECT_EQ(call.headers, expected);

        const std::vector<RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        std::vector<std::string> wire;
        if (!row.agentLine.empty())
            wire.push_back(row.agentLine);
        // On the wire the client's agent line comes first, then the completed block in the same
        // line order.
        for (const Text& line : SplitText(expected, "\r\n"))
            wire.push_back(line);
        EXPECT_EQ(LinesWithoutHost(requests.back()), wire);
        EXPECT_EQ(requests.back().HeaderCount("User-Agent"), 1);
    }
}

// No CR or LF reaches the wire but the line ends the fetcher writes: a caller's line is cut
// at its first lone CR or LF, the Cookie line at its first CR or LF. `headers` reports the
// lines as sent.
TEST(FetchPageInetTest, LineBreaksInsideLinesNeverReachTheWire)
{
    struct Row {
        const char* name;
        Text headers;
        Text sendCookies;
        Text sentHeaders; // "<url>" stands for the address
    };
    const Text tail = "\r\nReferer: <url>\r\nAccept-Language: zh-cn\r\n" + kFormType;
    // Example: in CrInCallerLine, "X-A: 1\rX-Evil: 2" is cut to "X-A: 1". The following "X-B: 3"
    // survives as its own line, because only CR LF separates caller lines.
    const std::vector<Row> rows = {
        {"LfInCallerLine", "X-A: 1\nX-Evil: 2", "", "X-A: 1\r\nAccept: */*" + tail},
        {"CrInCallerLine", "X-A: 1\rX-Evil: 2\r\nX-B: 3", "",
         "X-A: 1\r\nX-B: 3\r\nAccept: */*" + tail},
        {"LfInCookies", "", "a=1\nX-Evil:2", "Accept: */*" + tail + "\r\nCookie: a=1"},
        {"CrLfInCookies", "", "a=1\r\nX-Evil: 2", "Accept: */*" + tail + "\r\nCookie: a=1"},
        {"CrLfInCookieLine", "", "Cookie: a=1\r\nX-Evil: 2",
         "Accept: */*" + tail + "\r\nCookie: a=1"},
    };
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Text url = server.Url(std::string("/b/") + row.name);
        Call call;
        call.headers = row.headers;
        call.sendCookies = row.sendCookies;

        FetchPageInet(url, 0, {}, &call.sendCookies, &call.returnedCookies, &call.headers);

        Text expected = row.sentHeaders;
        // Every row's text contains tail, which holds <url>, so find cannot miss here.
        expected.replace(expected.find("<url>"), 5, url);
        EXPECT_EQ(call.headers, expected);
        const RecordedRequest request = server.Requests().back();
        std::vector<std::string> wire = {"User-Agent: " + kDefaultAgent};
        for (const Text& line : SplitText(expected, "\r\n"))
            wire.push_back(line);
        EXPECT_EQ(LinesWithoutHost(request), wire);
        EXPECT_EQ(request.HeaderCount("X-Evil"), 0);
        // Checking every recorded line catches a break that stayed inside a value, which the
        // X-Evil count alone would not show.
        for (const std::string& line : request.headerLines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

// The address also travels as the Referer line: a line break in it must not split that line.
TEST(FetchPageInetTest, AddressWithALineBreakPutsNoLineOfItsOwnOnTheWire)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("ok"); });
    // The three tails put CR LF, a lone LF, and a lone CR after a query into the address. The
    // address reaches the wire twice: in the request line and as the Referer.
    for (const char* tail : {"/p\r\nX-Evil: 1", "/p\nX-Evil: 1", "/p?q=1\rX-Evil: 1"}) {
        SCOPED_TRACE(tail);
        Text headers;
        FetchPageInet(server.Url(tail), 0, {}, nullptr, nullptr, &headers);
        // headers reports the lines as sent, so it must hold no X-Evil line either.
        EXPECT_EQ(headers.find("X-Evil"), Text::npos);
    }
    // The server side is checked over all recorded requests, however many of the three addresses
    // were actually sent.
    for (const RecordedRequest& request : server.Requests()) {
        EXPECT_EQ(request.HeaderCount("X-Evil"), 0);
        for (const std::string& line : request.headerLines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
}

TEST(FetchPageInetTest, ChoosesMethodAndBody)
{
    struct Row {
        const char* name;
        int method;
        Text postText;
        Bytes postBytes;
        Text verb;
        Bytes sentBody;
        Bytes postBytesAfter;
    };
    const Bytes binary("xy\0z", 4);
    const Bytes large(2 * 1024 * 1024, 'x');
    // Method 1 posts, 2 sends HEAD, and 0 or any other value, negative or too large, gives GET.
    // Non-empty postBytes win over the post text; otherwise the text is copied into postBytes,
    // which ends up holding the body sent. A GET sends no body and leaves postBytes empty, while
    // HEAD still sends the text when there is some. PostLarge checks that a 2 MiB body goes out
    // whole.
    const std::vector<Row> rows = {
        {"PostFromText", 1, "abc", "", "POST", "abc", "abc"},
        {"PostBytesWin", 1, "abc", binary, "POST", binary, binary},
        {"PostEmpty", 1, "", "", "POST", "", ""},
        {"PostLarge", 1, "", large, "POST", large, large},
        {"GetIgnoresBody", 0, "abc", "", "GET", "", ""},
        {"OutOfRangeIsGet", 7, "abc", "", "GET", "", ""},
        {"NegativeIsGet", -1, "abc", "", "GET", "", ""},
        {"HeadWithBody", 2, "abc", "", "HEAD", "abc", "abc"},
        {"HeadWithoutBody", 2, "", "", "HEAD", "", ""},
    };

    // A HEAD answer announces a length but carries no body, and the connection stays open:
    // a client waiting for that body would stall until the test's time limit ends it.
    RawHttpServer server([](const RecordedRequest& request) {
        if (request.method != "HEAD")
            return ScriptedResponse::Ok("answer");
        ScriptedResponse response = ScriptedResponse::Ok("0123456789");
        response.head += "\r\nConnection: keep-alive";
        return response;
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Call call;
        call.postBytes = row.postBytes;
        const std::size_t before = server.Requests().size();

        const Bytes body =
            FetchPageInet(server.Url("/m"), row.method, row.postText, nullptr, nullptr, nullptr,
                          &call.returnedHeaders, false, &call.postBytes);

        // HEAD gives an empty body, although its answer announces ten bytes.
        EXPECT_EQ(body, row.verb == "HEAD" ? "" : "answer");
        EXPECT_EQ(call.postBytes, row.postBytesAfter);
        EXPECT_EQ(call.returnedHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        const std::vector<RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const RecordedRequest& request = requests.back();
        EXPECT_EQ(request.requestLine, row.verb + " /m HTTP/1.1");
        EXPECT_EQ(request.body, row.sentBody);
        // Content-Length is expected on every POST, including an empty one, and on a HEAD carrying
        // text. A bodiless GET or HEAD sends none.
        if (row.verb == "POST" || !row.sentBody.empty())
            EXPECT_EQ(request.Header("Content-Length"), std::to_string(row.sentBody.size()));
        else
            EXPECT_EQ(request.HeaderCount("Content-Length"), 0);
        // No Expect line appears even for the 2 MiB body, and exactly one Content-Type line is
        // sent.
        EXPECT_EQ(request.HeaderCount("Expect"), 0);
        EXPECT_EQ(request.HeaderCount("Content-Type"), 1);
    }
}

TEST(FetchPageInetTest, CollectsCookiesAndRespellsHeaders)
{
    const std::string head =
        "HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nX-Other: v\r\nSET-COOKIE: b=2";
    RawHttpServer server([&head](const RecordedRequest&) { return Exact(head, "body"); });
    Call call;

    const Bytes body = FetchPageInet(server.Url("/c"), 0, {}, nullptr, &call.returnedCookies,
                                     nullptr, &call.returnedHeaders);

    EXPECT_EQ(body, "body");
    // Only the name=value pairs are collected, with attributes such as path dropped, and joined
    // with "; " in arrival order.
    EXPECT_EQ(call.returnedCookies, "a=1; b=2");
    // The returned head respells each Set-Cookie name in its usual case, keeps the other lines as
    // received, and ends with the blank line.
    EXPECT_EQ(call.returnedHeaders,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nX-Other: v\r\nSet-Cookie: b=2\r\n"
              "Content-Length: 4\r\nConnection: close\r\n\r\n");
}

TEST(FetchPageInetTest, MergesReturnedCookiesIntoSuppliedOnes)
{
    RawHttpServer server([](const RecordedRequest&) {
        return Exact("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: c=deleted", "");
    });
    Call call;
    call.sendCookies = "a=0; b=2; c=3";

    FetchPageInet(server.Url("/m"), 0, {}, &call.sendCookies, &call.returnedCookies);

    // A returned cookie replaces a supplied one of the same name (a=0 becomes a=1), others stay
    // (b=2), and the value "deleted" removes a cookie (c). The supplied text gets the same merged
    // result, while the request itself carried the original cookies.
    EXPECT_EQ(call.returnedCookies, "a=1; b=2");
    EXPECT_EQ(call.sendCookies, "a=1; b=2");
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Cookie"), "a=0; b=2; c=3");
}

TEST(FetchPageInetTest, TrailersAfterAChunkedBodyKeepTheHead)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse response;
        response.head = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nTransfer-Encoding: chunked\r\n"
                        "Trailer: X-Check";
        response.body = "4\r\nbody\r\n0\r\nX-Check: 7\r\nSet-Cookie: late=1\r\n\r\n";
        response.addContentLength = false;
        return response;
    });
    Call call;

    const Bytes body = FetchPageInet(server.Url("/t"), 0, {}, nullptr, &call.returnedCookies,
                                     nullptr, &call.returnedHeaders);

    // The Set-Cookie line in the trailer after the last chunk is not collected, and the returned
    // head holds no trailer lines.
    EXPECT_EQ(body, "body");
    EXPECT_EQ(call.returnedCookies, "a=1");
    EXPECT_EQ(call.returnedHeaders,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nTransfer-Encoding: chunked\r\n"
              "Trailer: X-Check\r\nConnection: close\r\n\r\n");
}

TEST(FetchPageInetTest, ResponseWithoutCookiesGivesEmptyText)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("x"); });
    Call call;

    FetchPageInet(server.Url("/"), 0, {}, nullptr, &call.returnedCookies, nullptr,
                  &call.returnedHeaders);

    EXPECT_EQ(call.returnedCookies, "");
    EXPECT_EQ(call.returnedHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // Without any Set-Cookie line the cookies are empty text, and the head still ends with the
    // blank line.
    EXPECT_EQ(call.returnedHeaders.substr(call.returnedHeaders.size() - 4), "\r\n\r\n");
}

TEST(FetchPageInetTest, HeaderBlockMustFitTheBuffer)
{
    // Block sizes counted with CR LF line ends and the closing blank line; the buffer of 5000
    // bytes also holds the terminating zero.
    struct Row {
        std::size_t blockSize;
        bool delivered;
    };
    // A 4999-byte block plus its terminating zero fills the 5000-byte buffer exactly. At 5000
    // bytes or more the head is not delivered: the returned head is 5000 spaces and the cookies
    // are empty, yet the body still arrives.
    const Row rows[] = {{4999, true}, {5000, false}, {9000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.blockSize);
        const std::string start =
            "HTTP/1.1 200 OK\r\nSet-Cookie: k=v\r\nContent-Length: 2\r\nConnection: close\r\n"
            "X-Pad: ";
        // The padding makes the full block exactly blockSize: start, then the padding, then the 4
        // bytes of the final CR LF and blank line. Example: for 4999 the pad is 4999 minus start's
        // length minus 4.
        const std::string head = start + std::string(row.blockSize - start.size() - 4, 'p');
        RawHttpServer server([&head](const RecordedRequest&) {
            ScriptedResponse response;
            response.head = head;
            response.body = "ok";
            response.addContentLength = false;
            return response;
        });
        Call call;

        const Bytes body = FetchPageInet(server.Url("/big"), 0, {}, nullptr, &call.returnedCookies,
                                         nullptr, &call.returnedHeaders);

        EXPECT_EQ(body, "ok");
        if (row.delivered) {
            EXPECT_EQ(call.returnedHeaders, head + "\r\n\r\n");
            EXPECT_EQ(call.returnedHeaders.size(), row.blockSize);
            EXPECT_EQ(call.returnedCookies, "k=v");
        } else {
            EXPECT_EQ(call.returnedHeaders, std::string(5000, ' '));
            EXPECT_EQ(call.returnedCookies, "");
        }
    }
}

TEST(FetchPageInetTest, NoResponseLeavesBlanksAndStillMerges)
{
    const test::ClosedPort closed;
    const Text url = closed.Url("/gone");
    Call call;
    call.sendCookies = "a=1; b=deleted";

    const Bytes body = FetchPageInet(url, 1, "p=1", &call.sendCookies, &call.returnedCookies,
                                     &call.headers, &call.returnedHeaders, false, &call.postBytes);

    EXPECT_EQ(body, "");
    // With no answer the returned head is 5000 spaces, as it is for an oversized head.
    EXPECT_EQ(call.returnedHeaders, std::string(5000, ' '));
    // The merge ran although nothing arrived: it drops the deletion marker.
    EXPECT_EQ(call.returnedCookies, "a=1");
    EXPECT_EQ(call.sendCookies, "a=1");
    // postBytes still receives the post text, and headers the completed block, so both are set
    // before the transfer. The Cookie line keeps b=deleted as supplied.
    EXPECT_EQ(call.postBytes, "p=1");
    EXPECT_EQ(call.headers, "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n"
                                + kFormType + "\r\nCookie: a=1; b=deleted");
}

TEST(FetchPageInetTest, RequestNotSetUpKeepsCallerValues)
{
    // A space in the host and a port above 65535 make the address unusable before any transfer.
    // Every out-parameter therefore keeps its value, including postBytes, which started empty.
    const Text urls[] = {"http://bad host/x", "http://127.0.0.1:99999/x"};
    for (const Text& url : urls) {
        SCOPED_TRACE(url);
        Call call;
        call.sendCookies = "a=1";
        call.headers = "X-Mine: 1";

        const Bytes body =
            FetchPageInet(url, 1, "abc", &call.sendCookies, &call.returnedCookies, &call.headers,
                          &call.returnedHeaders, false, &call.postBytes);

        EXPECT_EQ(body, "");
        EXPECT_EQ(call.sendCookies, "a=1");
        EXPECT_EQ(call.returnedCookies, "stale cookies");
        EXPECT_EQ(call.headers, "X-Mine: 1");
        EXPECT_EQ(call.returnedHeaders, "stale headers");
        EXPECT_EQ(call.postBytes, "");
    }
}

TEST(FetchPageInetTest, PlainRequestGoesThroughHttpProxy)
{
    RawHttpServer proxy([](const RecordedRequest&) { return ScriptedResponse::Ok("via proxy"); });
    const Text url = "http://songs.example.invalid:81/anti.s?rid=1";

    // Given as host:port, the proxy receives the request with the full address in the request
    // line. The Referer is the address too, and no Proxy-Connection line is sent.
    const Bytes body = FetchPageInet(url, 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                     "127.0.0.1:" + std::to_string(proxy.Port()));

    EXPECT_EQ(body, "via proxy");
    const std::vector<RecordedRequest> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET " + url + " HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Referer"), url);
    EXPECT_EQ(requests[0].HeaderCount("Proxy-Connection"), 0);
}

// An address with a colon but no port ("http://h:/p") asks for the scheme's default port.
TEST(FetchPageInetTest, EmptyPortMeansTheDefaultPort)
{
    RawHttpServer proxy([](const RecordedRequest& request) {
        if (request.method == "CONNECT")
            return ScriptedResponse::Status(403, "Forbidden", "no tunnel");
        return ScriptedResponse::Ok("via proxy");
    });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());

    // The empty port is dropped, so the request line and Host carry no port. For https the CONNECT
    // target uses 443.
    EXPECT_EQ(FetchPageInet("http://songs.example.invalid:/anti.s?rid=1", 0, {}, nullptr, nullptr,
                            nullptr, nullptr, false, nullptr, proxyAddress),
              "via proxy");
    // The result is not checked: the proxy refuses the tunnel, and only the CONNECT line matters
    // here.
    FetchPageInet("https://songs.example.invalid:/a", 0, {}, nullptr, nullptr, nullptr, nullptr,
                  false, nullptr, proxyAddress);

    const std::vector<RecordedRequest> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET http://songs.example.invalid/anti.s?rid=1 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Host"), "songs.example.invalid");
    EXPECT_EQ(requests[1].requestLine, "CONNECT songs.example.invalid:443 HTTP/1.1");
}

TEST(FetchPageInetTest, SecureRequestTunnelsThroughProxy)
{
    RawHttpServer proxy([](const RecordedRequest&) {
        return ScriptedResponse::Status(403, "Forbidden", "no tunnel");
    });
    Call call;

    // A 403 answer to CONNECT ends the fetch with an empty body, and only the CONNECT request
    // reaches the proxy.
    const Bytes body = FetchPageInet("https://songs.example.invalid/a", 0, {}, nullptr, nullptr,
                                     nullptr, &call.returnedHeaders, false, nullptr,
                                     "127.0.0.1:" + std::to_string(proxy.Port()));

    EXPECT_EQ(body, "");
    const std::vector<RecordedRequest> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "CONNECT songs.example.invalid:443 HTTP/1.1");
}

TEST(FetchPageInetTest, FollowsRedirectsUnlessTold)
{
    RawHttpServer server([](const RecordedRequest& request) {
        if (request.target == "/start") {
            ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "moved");
            moved.head += "\r\nLocation: /end";
            return moved;
        }
        return ScriptedResponse::Ok("final");
    });
    struct Row {
        bool noRedirect;
        Bytes body;
        std::size_t requestCount;
        Text statusLine;
    };
    // Request counts add up over the shared server. The first row makes one request; the second
    // adds two more, for /start and /end. The 302 head, with its Location line, is returned only
    // when the redirect is not followed.
    const Row rows[] = {{true, "moved", 1, "HTTP/1.1 302 Found\r\n"},
                        {false, "final", 3, "HTTP/1.1 200 OK\r\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.noRedirect);
        Call call;

        const Bytes body = FetchPageInet(server.Url("/start"), 0, {}, nullptr, nullptr, nullptr,
                                         &call.returnedHeaders, row.noRedirect);

        EXPECT_EQ(body, row.body);
        EXPECT_EQ(server.Requests().size(), row.requestCount);
        EXPECT_EQ(call.returnedHeaders.rfind(row.statusLine, 0), 0u);
        EXPECT_EQ(call.returnedHeaders.find("Location: /end") != Text::npos, row.noRedirect);
    }
    EXPECT_EQ(server.Requests().back().target, "/end");
}

TEST(FetchPageInetTest, RefusesRedirectToLocalFile)
{
    // mkstemp replaces the XXXXXX in place, so path holds the real name for the Location line and
    // for the unlink.
    char path[] = "/tmp/zevo_inet_secretXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_NE(fd, -1);
    const std::string secret = "SECRET-CONTENT-4711";
    ASSERT_EQ(write(fd, secret.data(), secret.size()), static_cast<ssize_t>(secret.size()));
    close(fd);
    // The custom deleter unlinks the file when the test ends, also after a failing ASSERT further
    // down.
    const std::unique_ptr<char, void (*)(char*)> cleanup(path, [](char* p) { unlink(p); });

    RawHttpServer server([&path](const RecordedRequest&) {
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "moved");
        moved.head += std::string("\r\nLocation: file://") + path;
        return moved;
    });

    const Bytes body = FetchPageInet(server.Url("/start"));

    // The secret must not appear in the body, and the single recorded request shows that nothing
    // followed the 302.
    EXPECT_EQ(body.find(secret), Bytes::npos);
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
} // namespace zevo
