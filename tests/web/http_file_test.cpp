// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// HttpReadFile: one GET, redirects followed, the body whatever the status.

#include <chrono>

#include <gtest/gtest.h>

#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "support/tls_test_server.h"
#include "web/fetch_page.h"
#include "web/http_file.h"

namespace zevo::test {
namespace {

// Builds a 302 whose body is "moved" and whose Location line is appended to the head after a CR
// LF. The target may be a relative path or a full address with any scheme.
ScriptedResponse MovedTo(const std::string& target)
{
    ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "moved");
    moved.head += "\r\nLocation: " + target;
    return moved;
}

TEST(HttpReadFile, ReadsTheBodyOfTheFinalResponse)
{
    // Giving the length keeps the bytes past the embedded NUL and the 0xFF byte. Equality then
    // shows the body comes back as raw bytes, not cut at the first zero.
    const Bytes file = std::string("ID3\0\x01\xFFmp3 data", 13);
    RawHttpServer server([&file](const RecordedRequest& r) {
        if (r.target == "/song.mp3")
            return ScriptedResponse::ServeFile(r, file, "audio/mpeg");
        if (r.target == "/hop")
            return MovedTo("/song.mp3");
        if (r.target == "/away")
            return MovedTo("file:///etc/hostname");
        if (r.target == "/cut") {
            ScriptedResponse cut = ScriptedResponse::Ok(std::string(50, 'z'));
            cut.resetAfterBytes = 100; // the 83-byte head and part of the body
            return cut;
        }
        // Every other target, "/missing" among them, gets a 404 with a body. HttpReadFile returns
        // that body like any other.
        return ScriptedResponse::Status(404, "Not Found", "no such file");
    });

    EXPECT_EQ(HttpReadFile(server.Url("/song.mp3")), file);
    EXPECT_EQ(HttpReadFile(server.Url("/hop")), file);
    EXPECT_EQ(HttpReadFile(server.Url("/missing")), "no such file");
    // The redirect to a file: address is not followed, so nothing comes back.
    EXPECT_EQ(HttpReadFile(server.Url("/away")), "");

    // The reset after 100 bytes leaves only part of the 50-byte body. Whatever arrived is handed
    // back, so the check asks only for a nonempty run of 'z' shorter than 50.
    const Bytes partial = HttpReadFile(server.Url("/cut"));
    EXPECT_FALSE(partial.empty());
    EXPECT_LT(partial.size(), 50u);
    EXPECT_EQ(partial, std::string(partial.size(), 'z'));

    const std::vector<RecordedRequest> requests = server.Requests();
    // The six requests are /song.mp3, /hop and its /song.mp3 leg, /missing, /away and /cut. The
    // file: Location of /away never becomes a request.
    ASSERT_EQ(requests.size(), 6u);
    for (const RecordedRequest& request : requests)
        EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(requests[2].target, "/song.mp3"); // the redirect's second leg
}

TEST(HttpReadFile, NothingForUnusableAddressesOrNoConnection)
{
    const ClosedPort refusing;
    // An empty address, a wrong scheme, an unparseable string and a refused connection all give an
    // empty result.
    for (const Text& address :
         {Text(), Text("ftp://127.0.0.1/x"), Text("not an address"), Text(refusing.Url("/"))}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(HttpReadFile(address), "");
    }
}

// Servers and CDNs often refuse a request without a browser's agent.
TEST(HttpReadFile, SendsTheAgentFetchPageSends)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("x"); });
    // FetchPage with its defaults sets the agent the file read is measured against.
    FetchPage(server.Url("/page"));
    HttpReadFile(server.Url("/file"));

    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/page");
    const std::string agent = requests[0].Header("User-Agent");
    EXPECT_NE(agent.find("Mozilla/"), std::string::npos) << agent;
    // The same agent is sent, and only once, so the file read does not add a second User-Agent
    // line beside a default.
    EXPECT_EQ(requests[1].Header("User-Agent"), agent);
    EXPECT_EQ(requests[1].HeaderCount("User-Agent"), 1);
}

TEST(HttpReadFile, HttpsNeedsAValidCertificateAndNeverFallsToHttp)
{
    RawHttpServer plain(
        [](const RecordedRequest&) { return ScriptedResponse::Ok("in the clear"); });
    TlsTestServer secure([&plain](const std::string& path) {
        if (path == "/song.mp3")
            return TlsAnswer{200, "", "secure song"};
        if (path == "/across")
            return TlsAnswer{302, "/song.mp3", "moved"};
        if (path == "/down")
            return TlsAnswer{302, plain.Url("/song.mp3"), "moved"};
        return TlsAnswer{404, "", "none"};
    });
    ASSERT_TRUE(secure.Running());

    // Self-signed and not trusted: refused in the handshake.
    EXPECT_EQ(HttpReadFile(secure.Url("/song.mp3")), "");
    // The handshake fails before any HTTP request, so the server counts none.
    EXPECT_EQ(secure.RequestCount(), 0);

    // With the server's CA file as the second argument, the self-signed certificate verifies.
    EXPECT_EQ(HttpReadFile(secure.Url("/song.mp3"), secure.CaFile()), "secure song");
    EXPECT_EQ(HttpReadFile(secure.Url("/across"), secure.CaFile()), "secure song");
    // The redirect from https down to plain http is refused, and the result is empty.
    EXPECT_EQ(HttpReadFile(secure.Url("/down"), secure.CaFile()), "");
    // The four are /song.mp3, /across and its /song.mp3 leg, and /down. The plain server, checked
    // next, gets nothing.
    EXPECT_EQ(secure.RequestCount(), 4);
    EXPECT_TRUE(plain.Requests().empty());
}

} // namespace
} // namespace zevo::test

namespace zevo::test {
namespace {

// The bounded read of a cover: the cap holds during the read (an endless body ends there,
// nothing is kept) and the time limit holds for the whole read, also for a body that
// trickles a byte at a time and never stalls.
TEST(HttpReadBoundedFile, CapAndTimeLimitHoldDuringTheRead)
{
    const Bytes picture = BinaryPatternBytes(3000, 2);
    RawHttpServer server([&picture](const RecordedRequest& r) {
        ScriptedResponse response = ScriptedResponse::Ok(picture, "image/png");
        if (r.target == "/endless") {
            response.addContentLength = false;
            response.endlessBody = true;
        } else if (r.target == "/trickle") {
            response.trickleMs = 50;
        } else if (r.target == "/cut") {
            response.resetAfterBytes = 1000;
        }
        return response;
    });
    EXPECT_EQ(HttpReadBoundedFile(server.Url("/whole"), picture.size(), 5), picture);
    // The cap is inclusive: a cap of exactly 3000 passes the picture, one byte less gives nothing,
    // and no partial body is kept.
    EXPECT_TRUE(HttpReadBoundedFile(server.Url("/whole"), picture.size() - 1, 5).empty());
    // A body reset after 1000 bytes gives an empty result rather than the bytes that came.
    EXPECT_TRUE(HttpReadBoundedFile(server.Url("/cut"), picture.size(), 5).empty());

    const auto start = std::chrono::steady_clock::now();
    // The 4 MiB cap ends the endless body long before its limit of 30.
    EXPECT_TRUE(HttpReadBoundedFile(server.Url("/endless"), 4u << 20, 30).empty());
    // The trickle never stalls, so only the whole-read limit of 1 can end it, and the read comes
    // back empty.
    EXPECT_TRUE(HttpReadBoundedFile(server.Url("/trickle"), picture.size(), 1).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace zevo::test
