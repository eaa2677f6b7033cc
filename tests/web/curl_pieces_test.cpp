// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The libcurl pieces the fetchers share: address preparation, header lines, the capture.

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/curl_handle.h"
#include "web/http_address.h"
#include "web/request_headers.h"
#include "web/response_capture.h"

namespace zevo::test {
namespace {

// Tests the shared libcurl helpers in three groups. PrepareHttpUrl turns an address into a
// normalized http or https URL or refuses it. BuildRequestHeaderBlock and RequestHeaderLines turn
// a caller's CR LF header block into the lines given to the transport. ResponseCapture collects
// body and head while a real transfer runs against a RawHttpServer. The URL and header-line tests
// are table driven, and SCOPED_TRACE makes a failure name its row. The capture tests keep a fixed
// order: set the URL and options on a CurlHandle, call InstallOn, run curl_easy_perform, and only
// then read the capture.
struct UrlCase {
    Text address;
    std::optional<std::string> prepared; // nullopt: refused
    bool secure = false;
};

TEST(PrepareHttpUrl, KeepsHttpAddressesAndRefusesTheRest)
{
    const UrlCase cases[] = {
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"HTTPS://example.com:8443/x", "https://example.com:8443/x", true},
        {"http://example.com", "http://example.com/"},
        {"http://example.com?q=1#f", "http://example.com/"},
        {"http://example.com/p#f", "http://example.com/p"},
        {"http://u:pw@example.com/p", "http://example.com/p"},
        {Gbk("http://example.com/歌 曲"), "http://example.com/%E6%AD%8C%20%E6%9B%B2"},
        {"", std::nullopt},
        {"example.com/a", std::nullopt},
        {"ftp://example.com/a", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"http://", std::nullopt},
        {"http:///p", std::nullopt},
        {"http://exa mple.com/", std::nullopt},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<PreparedUrl> prepared = PrepareHttpUrl(c.address);
        // ASSERT ends the whole test here, so a refused row is never dereferenced through
        // *c.prepared below.
        ASSERT_EQ(prepared.has_value(), c.prepared.has_value());
        if (prepared) {
            EXPECT_EQ(prepared->url, *c.prepared);
            EXPECT_EQ(prepared->secure, c.secure);
        }
    }
}

TEST(RequestHeaderBlock, DefaultsAreTestedAnywhereInTheBlock)
{
    const Text cookies = "k=v";
    // The caller's lines come first, unchanged and closed with CR LF. The defaults Accept,
    // Accept-Encoding, Accept-Language and Content-Type follow in a fixed order. The non-null
    // cookies pointer adds the Cookie line last.
    const Text block =
        BuildRequestHeaderBlock("X-My-User-Agent: 1\r\nCACHE-CONTROL: max-age=0", &cookies);
    EXPECT_EQ(block, "X-My-User-Agent: 1\r\nCACHE-CONTROL: max-age=0\r\n"
                     "Accept: text/html, application/xhtml+xml, */*\r\n"
                     "Accept-Encoding: gbk, GB2312\r\n"
                     "Accept-Language: zh-cn\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\n"
                     "Cookie: k=v\r\n");
    // A lone Accept-Encoding line does not hold "Accept: ", so the Accept line is added.
    const Text encodingOnly = BuildRequestHeaderBlock("Accept-Encoding: x", nullptr);
    // The search includes the leading CR LF so it can only match the added line. Because the
    // caller already has an Accept-Encoding line, the default one must not appear.
    EXPECT_NE(encodingOnly.find("\r\nAccept: text/html"), Text::npos);
    EXPECT_EQ(encodingOnly.find("Accept-Encoding: gbk"), Text::npos);
}

struct LinesCase {
    const char* name;
    Text block;
    // nullopt: the whole block is refused.
    std::optional<std::vector<std::string>> lines;
};

TEST(RequestHeaderLines, AddsOrReplacesByNameAndSilencesTheTransport)
{
    // A later line whose name matches an earlier one, ignoring case, takes the earlier line's
    // place: "a: 3" takes the slot of "A: 1". An empty value leaves a bare "A:", which tells
    // libcurl to drop that header. "Accept:" and "Expect:" are appended to silence libcurl's own
    // versions unless the caller gave them. Blank lines are skipped, GBK text comes out as UTF-8,
    // and a line lacking a colon or a name refuses the block.
    const LinesCase cases[] = {
        {"empty block", "", std::vector<std::string>{"Accept:", "Expect:"}},
        {"replace in place", "A: 1\r\nB: 2\r\na: 3\r\n",
         std::vector<std::string>{"a: 3", "B: 2", "Accept:", "Expect:"}},
        {"caller Accept and Expect", "Accept: x\r\nExpect: y\r\n",
         std::vector<std::string>{"Accept: x", "Expect: y"}},
        {"empty value removes", "A: 1\r\nA: \r\n",
         std::vector<std::string>{"A:", "Accept:", "Expect:"}},
        {"blank lines are skipped", "\r\nA: 1\r\n\r\n",
         std::vector<std::string>{"A: 1", "Accept:", "Expect:"}},
        {"GBK becomes UTF-8", Gbk("名: 值\r\n"),
         std::vector<std::string>{"名: 值", "Accept:", "Expect:"}},
        {"line without colon", "A: 1\r\nbroken\r\n", std::nullopt},
        {"line without name", ": value\r\n", std::nullopt},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestHeaderLines(c.block), c.lines);
    }
}

TEST(ResponseCapture, StopsTheTransferAtTheCap)
{
    RawHttpServer server(
        [](const RecordedRequest&) { return ScriptedResponse::Ok(std::string(5000, 'c')); });
    const std::string url = server.Url("/big");
    // The cap of 10 lies below the 5000-byte body and the cap of 5000 equals it, so an exact fit
    // must complete while the smaller cap aborts.
    for (const size_t cap : {size_t{10}, size_t{5000}}) {
        SCOPED_TRACE(cap);
        CurlHandle curl;
        // The second argument is the follow flag; the redirect test below pairs it with
        // CURLOPT_FOLLOWLOCATION.
        ResponseCapture capture(cap, true);
        ASSERT_TRUE(curl.Set(CURLOPT_URL, url.c_str()));
        ASSERT_TRUE(capture.InstallOn(curl));
        const CURLcode code = curl_easy_perform(curl.Get());
        // Hitting the cap makes curl_easy_perform fail. The body still holds exactly cap bytes,
        // and the head is complete in both runs.
        EXPECT_EQ(code == CURLE_OK, cap == 5000);
        EXPECT_EQ(capture.BodyCapped(), cap < 5000);
        EXPECT_EQ(capture.Body(), std::string(cap, 'c'));
        EXPECT_TRUE(capture.HeadComplete());
        // rfind from position 0 checks that Head starts with the status line.
        EXPECT_EQ(capture.Head().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    }
}

TEST(ResponseCapture, KeepsOnlyTheFinalHeadOfARedirectChain)
{
    RawHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/a") {
            ScriptedResponse moved = ScriptedResponse::Status(301, "Moved", "old");
            // head is the status line plus header lines with no trailing CR LF, so each added line
            // starts with CR LF.
            moved.head += "\r\nLocation: /b";
            return moved;
        }
        return ScriptedResponse::Ok("new");
    });
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow);
        CurlHandle curl;
        ResponseCapture capture(1000, follow);
        const std::string url = server.Url("/a");
        ASSERT_TRUE(curl.Set(CURLOPT_URL, url.c_str()));
        ASSERT_TRUE(curl.Set(CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L));
        ASSERT_TRUE(capture.InstallOn(curl));
        EXPECT_EQ(curl_easy_perform(curl.Get()), CURLE_OK);
        // When following, the 301 body and head are replaced by the 200 answer from /b; when not
        // following, the 301 answer is the result.
        EXPECT_EQ(capture.Body(), follow ? "new" : "old");
        EXPECT_EQ(
            capture.Head().rfind(follow ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 301 Moved\r\n", 0), 0u);
        EXPECT_FALSE(capture.FollowPending()); // the last head is the final one either way
    }
}

TEST(ResponseCapture, ReportsARedirectThatCouldNotBeFollowed)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found");
        moved.head += "\r\nLocation: gopher://127.0.0.1/";
        return moved;
    });
    CurlHandle curl;
    ResponseCapture capture(1000, true);
    const std::string url = server.Url("/");
    ASSERT_TRUE(curl.Set(CURLOPT_URL, url.c_str()));
    ASSERT_TRUE(curl.Set(CURLOPT_FOLLOWLOCATION, 1L));
    // Limiting redirect targets to http and https makes libcurl refuse the gopher Location, so the
    // transfer fails after the 302 head has arrived.
    ASSERT_TRUE(curl.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    ASSERT_TRUE(capture.InstallOn(curl));
    EXPECT_NE(curl_easy_perform(curl.Get()), CURLE_OK);
    EXPECT_TRUE(capture.HeadComplete());
    // The capture expected a redirect to be followed but the transfer stopped, so the head it
    // holds is a redirect head, not a final one.
    EXPECT_TRUE(capture.FollowPending());
}

} // namespace
} // namespace zevo::test
