// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The streamed HTTP download: what counts as complete, what reaches the file, progress.

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "song_files_fixture.h"
#include "support/raw_http_server.h"
#include "support/tls_test_server.h"
#include "web/fetch_page.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

// Drives DownloadFile against a loopback server whose Answer picks a response by request path:
// redirects, chunked and cut bodies, length mismatches, resets, error statuses, partial content,
// content encodings, endless bodies, silent servers and HTTPS. Each case checks the outcome's
// written, complete, status and bytes fields, and whether the target file exists afterwards,
// because only a complete body may leave a file. Further tests check that an existing file is left
// alone without any request, that non-HTTP addresses open no connection, and that the agent equals
// FetchPage's. Progress reports must rise toward the announced total, or -1 when none is
// announced.
const std::string kBody = BinaryPatternBytes(300000);

// Frames body as 7000-byte chunks, each led by its hex size and followed by CR LF. For the
// 300000-byte kBody that gives 42 chunks of 1b58 and a last one of 1770 (6000 bytes). withEnd adds
// the zero-size chunk that ends the body; without it the final chunk is missing.
std::string Chunked(const std::string& body, bool withEnd)
{
    std::string wire;
    for (size_t at = 0; at < body.size(); at += 7000) {
        const std::string piece = body.substr(at, 7000);
        char size[32];
        // %zx prints the size_t in lowercase hex, the form chunk sizes take on the wire.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        wire += size + piece + "\r\n";
    }
    if (withEnd)
        wire += "0\r\n\r\n";
    return wire;
}

// A 302 whose Location is sent verbatim, relative or absolute, so one helper serves same-server
// moves, a file: target and foreign schemes.
ScriptedResponse Redirect(const std::string& location)
{
    ScriptedResponse response = ScriptedResponse::Status(302, "Found");
    response.head += "\r\nLocation: " + location;
    return response;
}

// Every answer the download is tried against, by request path.
ScriptedResponse Answer(const RecordedRequest& request)
{
    // Paths with an answer of their own return early. Every other path starts from the same 200
    // audio/mpeg answer and changes one part of it, so an unknown path gets that plain 200.
    const std::string& path = request.target;
    if (path == "/song.mp3")
        return ScriptedResponse::Ok(kBody, "audio/mpeg");
    if (path == "/moved")
        return Redirect("/song.mp3");
    // A redirect away from HTTP. The table expects its 302 to be reported with no body counted.
    if (path == "/to-file")
        return Redirect("file:///etc/hostname");
    ScriptedResponse response = ScriptedResponse::Ok(kBody, "audio/mpeg");
    if (path == "/no-length") {
        response.addContentLength = false;
    } else if (path == "/chunked" || path == "/chunked-cut") {
        // The head is replaced, not extended, and addContentLength is cleared below, so only the
        // chunk framing marks where the body ends.
        response.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked";
        // withEnd is true only for /chunked, so /chunked-cut already lacks the closing zero chunk
        // before its last 100 bytes are dropped.
        response.body = Chunked(kBody, path == "/chunked");
        // Broken off inside the last chunk.
        if (path == "/chunked-cut")
            response.body.resize(response.body.size() - 100);
        response.addContentLength = false;
    } else if (path == "/short") {
        // The head announces all 300000 bytes but only the first 4000 are sent, so the body ends
        // early against its own length.
        response.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody.size());
        response.body = kBody.substr(0, 4000);
        response.addContentLength = false;
    } else if (path == "/reset") {
        // resetAfterBytes is set to 50000. The table expects an incomplete 200 whose byte count
        // stays within the body size.
        response.resetAfterBytes = 50000;
    } else if (path == "/missing") {
        response = ScriptedResponse::Status(404, "Not Found", "<html>no such song</html>");
    } else if (path == "/broken") {
        response = ScriptedResponse::Status(500, "Internal Server Error", "<html>oops</html>");
    } else if (path == "/empty") {
        response = ScriptedResponse::Ok("", "audio/mpeg");
    } else if (path == "/range-part" || path == "/range-whole" || path == "/range-open"
               || path == "/range-none" || path == "/range-late") {
        // 206 to a request that asked no range: whole only when the range is the resource.
        const std::string size = std::to_string(kBody.size());
        const std::string last = std::to_string(kBody.size() - 1);
        // last is 299999, the index of the final byte. So /range-whole announces bytes
        // 0-299999/300000, exactly the whole resource and the one 206 counted complete.
        // /range-open leaves the total unknown (*), /range-late starts at byte 1, and /range-none
        // sends no Content-Range.
        const std::string range = path == "/range-part"    ? "bytes 0-999/" + size
                                  : path == "/range-whole" ? "bytes 0-" + last + "/" + size
                                  : path == "/range-open"  ? "bytes 0-" + last + "/*"
                                  : path == "/range-late"  ? "bytes 1-" + last + "/" + size
                                                           : "";
        response.head = "HTTP/1.1 206 Partial Content";
        if (!range.empty())
            response.head += "\r\nContent-Range: " + range;
        // Only /range-part and /range-late change the body: to its 1000 announced bytes, and to
        // everything from byte 1. The others send all of kBody.
        if (path == "/range-part")
            response.body = kBody.substr(0, 1000);
        if (path == "/range-late")
            response.body = kBody.substr(1);
    } else if (path == "/gzip" || path == "/deflate" || path == "/identity") {
        // A compressed body nobody asked for would be stored as the song.
        response.head += "\r\nContent-Encoding: " + path.substr(1);
    } else if (path == "/identity-then-gzip") {
        // Encodings in several header lines apply one after the other: the second counts.
        response.head += "\r\nContent-Encoding: identity\r\nContent-Encoding: gzip";
    } else if (path == "/identity-list") {
        // Both lines say identity, the second capitalised and padded with spaces, and the table
        // expects the body to be kept.
        response.head += "\r\nContent-Encoding: identity\r\nContent-Encoding:  Identity ";
    } else if (path == "/encoding-empty" || path == "/encoding-blank") {
        // No value is no encoding ("Content-Encoding:" and CR LF right behind it).
        response.head +=
            path == "/encoding-empty" ? "\r\nContent-Encoding:" : "\r\nContent-Encoding: \t";
    } else if (path == "/encoding-empty-then-gzip") {
        // An empty value followed by gzip: the empty line adds no encoding, but the later gzip
        // still counts, so the body is refused.
        response.head += "\r\nContent-Encoding:\r\nContent-Encoding: gzip";
    } else if (path == "/endless") {
        response.addContentLength = false;
        // No length and a body that keeps coming, so only the byte cap can end the transfer.
        response.endlessBody = true;
    } else if (path == "/no-content") {
        response = ScriptedResponse::Status(204, "No Content");
        // Clearing addContentLength leaves the 204 as a bare status head.
        response.addContentLength = false;
    }
    return response;
}

// One row of the completion table: the path Answer serves, whether the outcome must be complete,
// and the status it must report.
struct TransferCase {
    const char* path;
    bool complete;
    long status;
    // An error page or an empty answer: not one byte may count as received.
    bool noBody;
};

class DownloadFileTest : public SongFilesTest {
protected:
    // Answer is a plain function of the request, so one server serves every path of every test in
    // this fixture.
    RawHttpServer m_server{&Answer};
};

TEST_F(DownloadFileTest, CompleteOnlyForWholeSuccessfulBody)
{
    // /to-file expects 302 and no body, because the redirect's own status is reported when its
    // target is not followed. /empty and /no-content count no bytes even though 200 and 204 are
    // successes.
    const TransferCase cases[] = {
        {"/song.mp3", true, 200, false},
        {"/moved", true, 200, false},
        {"/no-length", true, 200, false},
        {"/chunked", true, 200, false},
        {"/chunked-cut", false, 200, false},
        {"/short", false, 200, false},
        {"/reset", false, 200, false},
        {"/missing", false, 404, true},
        {"/broken", false, 500, true},
        {"/empty", false, 200, true},
        {"/no-content", false, 204, true},
        {"/to-file", false, 302, true},
        {"/range-part", false, 206, false},
        {"/range-whole", true, 206, false},
        {"/range-open", false, 206, false},
        {"/range-none", false, 206, false},
        {"/range-late", false, 206, false},
        {"/gzip", false, 200, true},
        {"/deflate", false, 200, true},
        {"/identity", true, 200, false},
        {"/identity-then-gzip", false, 200, true},
        {"/identity-list", true, 200, false},
        {"/encoding-empty", true, 200, false},
        {"/encoding-blank", true, 200, false},
        {"/encoding-empty-then-gzip", false, 200, true},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string file = m_saveDir + "/out.mp3";
        const DownloadOutcome outcome = DownloadFile(m_server.Url(c.path), file, {});
        // written is true in every row: the target could be opened, whether or not the body was
        // then kept.
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.complete, c.complete);
        EXPECT_EQ(outcome.status, c.status);
        bool exists = false;
        const std::string stored = ReadFileBytes(file, &exists);
        // Only a whole song is kept; anything less leaves no file.
        EXPECT_EQ(exists, c.complete);
        // A complete case must store and count exactly kBody. Otherwise only the upper bound
        // holds, since a cut or partial body may be counted in part.
        if (c.complete) {
            EXPECT_TRUE(stored == kBody) << "stored " << stored.size() << " bytes";
            EXPECT_EQ(outcome.bytes, static_cast<long long>(kBody.size()));
        } else {
            EXPECT_LE(outcome.bytes, static_cast<long long>(kBody.size()));
        }
        if (c.noBody) {
            EXPECT_EQ(outcome.bytes, 0);
        }
        // Removed so the next case starts with no file, because an existing file is never opened,
        // as the next test shows.
        std::filesystem::remove(file);
    }
}

TEST_F(DownloadFileTest, ExistingFileIsNeverOpened)
{
    const std::string file = m_saveDir + "/old.mp3";
    // Twice the body's length, so any write at all, even a whole download, would show as changed
    // content.
    const std::string earlier(kBody.size() * 2, 'j');
    for (const char* path : {"/song.mp3", "/missing"}) {
        SCOPED_TRACE(path);
        WriteFileBytes(file, earlier);
        const DownloadOutcome outcome = DownloadFile(m_server.Url(path), file, {});
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(ReadFileBytes(file) == earlier);
    }
    // The server saw no request, so the existing file is detected before any connection is made.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(DownloadFileTest, OnlyHttpAddressesAreFetched)
{
    // The listener's port appears in the ftp and telnet addresses, so a fetch that ignored the
    // scheme would show in HadConnection.
    SilentListener listener;
    const std::string port = std::to_string(listener.Port());
    const std::string file = m_saveDir + "/out.mp3";
    const std::string addresses[] = {
        "",
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + port + "/song.mp3",
        "telnet://127.0.0.1:" + port,
        "not an address",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const DownloadOutcome outcome = DownloadFile(address, file, {}, DownloadLimits{2, 1});
        EXPECT_FALSE(outcome.complete);
        EXPECT_EQ(outcome.bytes, 0);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(listener.HadConnection());
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(DownloadFileTest, UnwritableFileIsReportedAsNotWritten)
{
    // An empty path and a path inside a folder that does not exist both cannot be opened.
    for (const std::string& file : {m_saveDir + "/missing-folder/out.mp3", std::string()}) {
        SCOPED_TRACE(file);
        const DownloadOutcome outcome = DownloadFile(m_server.Url("/song.mp3"), file, {});
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.complete);
    }
    // The missing parent folder must not be created by the attempt.
    EXPECT_FALSE(std::filesystem::exists(m_saveDir + "/missing-folder"));
}

TEST_F(DownloadFileTest, RefusedConnectionFails)
{
    const ClosedPort closed;
    const std::string file = m_saveDir + "/out.mp3";
    const DownloadOutcome outcome = DownloadFile(closed.Url("/song.mp3"), file, {});
    // On a refused connection written is still true, and status 0 records that no HTTP answer
    // arrived.
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(DownloadFileTest, RedirectToOtherSchemeIsNotFollowed)
{
    SilentListener listener;
    RawHttpServer redirecting([&listener](const RecordedRequest&) {
        return Redirect("ftp://127.0.0.1:" + std::to_string(listener.Port()) + "/song.mp3");
    });
    const std::string file = m_saveDir + "/out.mp3";
    const DownloadOutcome outcome =
        DownloadFile(redirecting.Url("/song.mp3"), file, {}, DownloadLimits{2, 1});
    // The 302 is reported, but its ftp target is never contacted and the server saw exactly one
    // request.
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.status, 302);
    EXPECT_EQ(redirecting.Requests().size(), 1u);
    EXPECT_FALSE(listener.HadConnection());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DownloadFileTest, SendsTheAgentFetchPageSends)
{
    // FetchPage's request to /page comes first, so requests[0] holds its agent and requests[1] the
    // download's.
    FetchPage(m_server.Url("/page"));
    ASSERT_TRUE(DownloadFile(m_server.Url("/song.mp3"), m_saveDir + "/out.mp3", {}).complete);

    const std::vector<RecordedRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string agent = requests[0].Header("User-Agent");
    EXPECT_NE(agent.find("Mozilla/"), std::string::npos) << agent;
    EXPECT_EQ(requests[1].target, "/song.mp3");
    EXPECT_EQ(requests[1].Header("User-Agent"), agent);
    // The download's request carries exactly one User-Agent line.
    EXPECT_EQ(requests[1].HeaderCount("User-Agent"), 1);
}

TEST_F(DownloadFileTest, HttpsNeedsAValidCertificateAndNeverFallsToHttp)
{
    // /across redirects within the HTTPS server, while /down points at the plain-HTTP loopback
    // server, which must not be followed.
    TlsTestServer secure([this](const std::string& path) {
        if (path == "/song.mp3")
            return TlsAnswer{200, "", kBody};
        if (path == "/across")
            return TlsAnswer{302, "/song.mp3", "moved"};
        if (path == "/down")
            return TlsAnswer{302, m_server.Url("/song.mp3"), "moved"};
        return TlsAnswer{404, "", "none"};
    });
    ASSERT_TRUE(secure.Running());
    struct Case {
        const char* path;
        bool trusted;
        bool complete;
    };
    const Case cases[] = {
        {"/song.mp3", false, false}, // self-signed: refused in the handshake
        {"/song.mp3", true, true},
        {"/across", true, true},
        {"/down", true, false},
    };
    const std::string file = m_saveDir + "/out.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.trusted ? " trusted" : ""));
        const DownloadOutcome outcome = DownloadFile(secure.Url(c.path), file, {}, DownloadLimits{},
                                                     c.trusted ? secure.CaFile() : "");
        EXPECT_EQ(outcome.complete, c.complete);
        bool exists = false;
        const std::string stored = ReadFileBytes(file, &exists);
        EXPECT_EQ(exists, c.complete);
        if (c.complete) {
            EXPECT_TRUE(stored == kBody);
        }
        std::filesystem::remove(file);
    }
    // Four requests: one for the trusted song, two for /across and its target, and one for /down.
    // The refused handshake adds none, and the plain server gets none.
    EXPECT_EQ(secure.RequestCount(), 4);
    EXPECT_TRUE(m_server.Requests().empty());
}

// The request asks for no encoding (the bytes on the wire stay as they were): a body that
// comes encoded all the same is given up, never stored as the song.
TEST_F(DownloadFileTest, EncodedBodyIsRefusedAndNoEncodingIsAsked)
{
    const std::string file = m_saveDir + "/out.mp3";
    EXPECT_FALSE(DownloadFile(m_server.Url("/gzip"), file, {}).complete);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(m_server.Requests().size(), 1u);
    // No Accept-Encoding header at all, so the server was offered no encoding.
    EXPECT_EQ(m_server.Requests()[0].HeaderCount("Accept-Encoding"), 0);
}

// A body that never ends stops at the cap, in the time it takes to receive the cap.
TEST_F(DownloadFileTest, EndlessBodyStopsAtTheCap)
{
    const std::string file = m_saveDir + "/out.mp3";
    DownloadLimits limits;
    // 5 × 300000 + 123 = 1500123 bytes.
    limits.maxBytes = 5 * static_cast<long long>(kBody.size()) + 123;
    long long lastReceived = 0;
    const DownloadOutcome outcome = DownloadFile(
        m_server.Url("/endless"), file,
        [&](long long received, long long) { lastReceived = received; }, limits);
    EXPECT_FALSE(outcome.complete);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_LE(lastReceived, limits.maxBytes);
    // The last report must not pass the cap and must lie within 614400 bytes (600 KiB) of it,
    // which means above 885723.
    EXPECT_GT(lastReceived, limits.maxBytes - 600 * 1024) << "stopped long before the cap";
    // A body of exactly the cap is whole.
    limits.maxBytes = static_cast<long long>(kBody.size());
    EXPECT_TRUE(DownloadFile(m_server.Url("/song.mp3"), file, {}, limits).complete);
    // The default cap is 1 GiB.
    EXPECT_EQ(kMaxSongBytes, 1LL << 30);
}

TEST(DownloadFileLimits, SilentServerIsGivenUp)
{
    RawHttpServer silent([](const RecordedRequest&) {
        ScriptedResponse response;
        response.neverAnswer = true;
        return response;
    });
    // This test has no fixture, so it builds its own temporary file name from the process id.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("zevo-stall-" + std::to_string(::getpid())))
            .string();
    const DownloadOutcome outcome =
        DownloadFile(silent.Url("/song.mp3"), file, {}, DownloadLimits{5, 1});
    // Removed before the checks, whether or not the download created it.
    std::filesystem::remove(file);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(DownloadFileTest, ProgressCountsReceivedBytesAgainstAnnouncedTotal)
{
    struct Case {
        const char* path;
        long long total;
    };
    // /song.mp3 announces its 300000 bytes as the total, while /no-length and /chunked announce
    // none and report -1.
    for (const Case c : {Case{"/song.mp3", static_cast<long long>(kBody.size())},
                         Case{"/no-length", -1}, Case{"/chunked", -1}}) {
        SCOPED_TRACE(c.path);
        // Cleared before each case, because DownloadFile never opens an existing file.
        std::filesystem::remove(m_saveDir + "/out.mp3");
        std::vector<std::pair<long long, long long>> reports;
        const DownloadOutcome outcome = DownloadFile(
            m_server.Url(c.path), m_saveDir + "/out.mp3",
            [&](long long received, long long total) { reports.emplace_back(received, total); });
        ASSERT_TRUE(outcome.complete);
        ASSERT_FALSE(reports.empty());
        long long previous = 0;
        for (const auto& [received, total] : reports) {
            // Counts must rise strictly from one report to the next, and the last must equal the
            // whole body.
            EXPECT_GT(received, previous);
            EXPECT_EQ(total, c.total);
            previous = received;
        }
        EXPECT_EQ(reports.back().first, static_cast<long long>(kBody.size()));
    }
}

} // namespace
} // namespace zevo::test
