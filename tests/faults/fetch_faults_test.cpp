// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Transport faults against the four ways the program fetches over HTTP: the page fetcher,
// the text fetcher, the HTTP file read and the streamed download. Every case ends within
// the short limits given here, or on a server that ends the connection itself: the text
// fetcher and the file read wait up to a minute for a silent server, so they are not put
// in front of one.

#include <gtest/gtest.h>

#include "fault_fixture.h"
#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo::test {
namespace {

constexpr size_t kBodySize = 4000;
constexpr size_t kCapBytes = size_t{64} << 20;
constexpr size_t kOversizedBytes = size_t{70} << 20;

enum class Fetcher { Page, Text, ReadFile, Download };
enum class Scenario {
    Refused,
    ResetInHead,
    ResetInBody,
    NeverAnswers,
    StallsInBody,
    Trickles,
    RedirectLoop,
    RedirectToFile,
    RedirectToFtp,
    Oversized,
};

// What the caller is left with: the page text, the text, the bytes read or the bytes in
// the downloaded file.
enum class Expect { Nothing, Prefix, Whole };

struct FaultRow {
    const char* name;
    Scenario scenario;
    Fetcher fetcher;
    Expect expect;
    size_t prefix; // for Expect::Prefix; for a download, the bytes that arrive
    // FetchPage's status text. A body that breaks off after a whole head reads like a
    // success there: the status line replaces the read failure noted on the way.
    const char* statusUtf8;
    long long boundMs; // the case must end within this
};

struct FetchResult {
    std::string data;
    Text status;
    DownloadOutcome download;
};

// A head with its own length and connection lines, so the bytes on the wire before the
// body are exactly head + CR LF CR LF.
ScriptedResponse BinaryAnswer(const std::string& body)
{
    ScriptedResponse answer;
    answer.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                  + std::to_string(body.size()) + "\r\nConnection: close";
    answer.body = body;
    answer.addContentLength = false;
    return answer;
}

ScriptedResponse Redirect(const std::string& location)
{
    ScriptedResponse answer;
    answer.head = "HTTP/1.1 302 Found\r\nLocation: " + location;
    answer.body = "moved";
    return answer;
}

FetchResult RunFetcher(Fetcher fetcher, const std::string& url, const std::string& downloadPath,
                       int waitSeconds)
{
    FetchResult result;
    switch (fetcher) {
    case Fetcher::Page:
        result.data = FetchPage(url, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {},
                                {}, waitSeconds, nullptr, &result.status);
        break;
    case Fetcher::Text:
        result.data = FetchText(url);
        break;
    case Fetcher::ReadFile:
        result.data = HttpReadFile(url);
        break;
    case Fetcher::Download:
        result.download = DownloadFile(url, downloadPath, {}, DownloadLimits{2, waitSeconds});
        result.data = ReadFileBytes(downloadPath);
        break;
    }
    return result;
}

class FetchFaultTest : public FaultTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FetchFaultTest, EndsPromptlyWithItsFailureResult)
{
    const FaultRow& row = GetParam();
    const std::string body = row.scenario == Scenario::Oversized  ? PatternBytes(kOversizedBytes)
                             : row.scenario == Scenario::Trickles ? std::string("abcd")
                                                                  : PatternBytes(kBodySize);
    const std::string secretPath = m_root + "/secret.txt";
    const std::string secret = "SECRET-" + PatternBytes(64, 9);
    WriteFileBytes(secretPath, secret);
    WriteFileBytes(m_saveDir + "/kept.mp3", PatternBytes(3000, 3));
    const FileContents before = ReadTree(m_root);
    SilentListener ftp;

    const std::string wireHead = BinaryAnswer(body).head + "\r\n\r\n";
    RawHttpServer server([&](const RecordedRequest&) {
        ScriptedResponse answer = BinaryAnswer(body);
        switch (row.scenario) {
        case Scenario::ResetInHead:
            answer.resetAfterBytes = 20;
            break;
        case Scenario::ResetInBody:
            answer.resetAfterBytes = static_cast<long>(wireHead.size() + row.prefix);
            break;
        case Scenario::NeverAnswers:
            answer.neverAnswer = true;
            break;
        case Scenario::StallsInBody:
            answer.stallAfterBytes = static_cast<long>(wireHead.size() + row.prefix);
            break;
        case Scenario::RedirectLoop:
            return Redirect("/loop");
        case Scenario::RedirectToFile:
            return Redirect("file://" + secretPath);
        case Scenario::RedirectToFtp:
            return Redirect("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/song.mp3");
        default:
            break;
        }
        return answer;
    });
    PacedServer paced("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n", body,
                      1000);
    ClosedPort refusing;
    std::string url = server.Url("/loop");
    if (row.scenario == Scenario::Refused)
        url = refusing.Url("/song.mp3");
    if (row.scenario == Scenario::Trickles)
        url = paced.Url("/song.mp3");

    // The trickle sends a byte a second: a 2-second wait must see it through, 4 seconds in
    // all. The oversized answers test the cap, not the wait: they get more time for their
    // first byte, which a sanitizer build is slow to produce. Elsewhere one second is the limit.
    const int waitSeconds = row.scenario == Scenario::Trickles    ? 2
                            : row.scenario == Scenario::Oversized ? 10
                                                                  : 1;
    const std::string downloadPath = m_saveDir + "/MUSIC_1.mp3";
    const Stopwatch watch;
    const FetchResult result = RunFetcher(row.fetcher, url, downloadPath, waitSeconds);
    const long long elapsed = watch.ElapsedMs();
    std::printf("[ fault    ] %s: %lld ms, %zu bytes\n", row.name, elapsed, result.data.size());

    EXPECT_LT(elapsed, row.boundMs);
    switch (row.expect) {
    case Expect::Nothing:
        EXPECT_TRUE(result.data.empty()) << result.data.substr(0, 80);
        break;
    case Expect::Prefix:
        ASSERT_EQ(result.data.size(), row.prefix);
        EXPECT_TRUE(result.data == body.substr(0, row.prefix));
        break;
    case Expect::Whole:
        ASSERT_EQ(result.data.size(), body.size());
        EXPECT_TRUE(result.data == body);
        break;
    }
    EXPECT_EQ(result.data.find("SECRET-"), std::string::npos);
    EXPECT_FALSE(ftp.HadConnection());
    if (row.fetcher == Fetcher::Page) {
        EXPECT_EQ(result.status, Gbk(row.statusUtf8));
    }
    if (row.fetcher == Fetcher::Download) {
        EXPECT_TRUE(result.download.written);
        EXPECT_EQ(result.download.complete, row.expect == Expect::Whole);
        // What arrived is counted, but only a whole song stays on disk.
        EXPECT_EQ(
            result.download.bytes,
            static_cast<long long>(row.expect == Expect::Whole ? result.data.size() : row.prefix));
    }
    if (row.scenario == Scenario::RedirectLoop) {
        EXPECT_LE(server.Requests().size(), 25u) << "the redirect loop was not broken off";
    }

    FileContents after = ReadTree(m_root);
    after.erase("save/MUSIC_1.mp3");
    EXPECT_TRUE(after == before) << "a file that existed before was changed";
}

// clang-format off
const FaultRow kFaultRows[] = {
    {"Refused_Page", Scenario::Refused, Fetcher::Page, Expect::Nothing, 0, "711 发送请求失败!", 5000},
    {"Refused_Text", Scenario::Refused, Fetcher::Text, Expect::Nothing, 0, "", 5000},
    {"Refused_ReadFile", Scenario::Refused, Fetcher::ReadFile, Expect::Nothing, 0, "", 5000},
    {"Refused_Download", Scenario::Refused, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    {"ResetInHead_Page", Scenario::ResetInHead, Fetcher::Page, Expect::Nothing, 0, "712 服务器未响应!", 5000},
    {"ResetInHead_Text", Scenario::ResetInHead, Fetcher::Text, Expect::Nothing, 0, "", 5000},
    {"ResetInHead_ReadFile", Scenario::ResetInHead, Fetcher::ReadFile, Expect::Nothing, 0, "", 5000},
    {"ResetInHead_Download", Scenario::ResetInHead, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    {"ResetInBody_Page", Scenario::ResetInBody, Fetcher::Page, Expect::Prefix, 1000, "200 OK", 5000},
    {"ResetInBody_Text", Scenario::ResetInBody, Fetcher::Text, Expect::Prefix, 1000, "", 5000},
    {"ResetInBody_ReadFile", Scenario::ResetInBody, Fetcher::ReadFile, Expect::Prefix, 1000, "", 5000},
    {"ResetInBody_Download", Scenario::ResetInBody, Fetcher::Download, Expect::Nothing, 1000, "", 5000},
    {"NeverAnswers_Page", Scenario::NeverAnswers, Fetcher::Page, Expect::Nothing, 0, "712 服务器未响应!", 5000},
    {"NeverAnswers_Download", Scenario::NeverAnswers, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    {"StallsInBody_Page", Scenario::StallsInBody, Fetcher::Page, Expect::Prefix, 500, "200 OK", 5000},
    {"StallsInBody_Download", Scenario::StallsInBody, Fetcher::Download, Expect::Nothing, 500, "", 5000},
    {"Trickles_Page", Scenario::Trickles, Fetcher::Page, Expect::Whole, 0, "200 OK", 9000},
    {"Trickles_Text", Scenario::Trickles, Fetcher::Text, Expect::Whole, 0, "", 9000},
    {"Trickles_ReadFile", Scenario::Trickles, Fetcher::ReadFile, Expect::Whole, 0, "", 9000},
    {"Trickles_Download", Scenario::Trickles, Fetcher::Download, Expect::Whole, 0, "", 9000},
    {"RedirectLoop_Page", Scenario::RedirectLoop, Fetcher::Page, Expect::Nothing, 0, "712 服务器未响应!", 5000},
    {"RedirectLoop_Text", Scenario::RedirectLoop, Fetcher::Text, Expect::Nothing, 0, "", 5000},
    {"RedirectLoop_ReadFile", Scenario::RedirectLoop, Fetcher::ReadFile, Expect::Nothing, 0, "", 5000},
    {"RedirectLoop_Download", Scenario::RedirectLoop, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    {"RedirectToFile_Page", Scenario::RedirectToFile, Fetcher::Page, Expect::Nothing, 0, "712 服务器未响应!", 5000},
    {"RedirectToFile_Text", Scenario::RedirectToFile, Fetcher::Text, Expect::Nothing, 0, "", 5000},
    {"RedirectToFile_ReadFile", Scenario::RedirectToFile, Fetcher::ReadFile, Expect::Nothing, 0, "", 5000},
    {"RedirectToFile_Download", Scenario::RedirectToFile, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    {"RedirectToFtp_Page", Scenario::RedirectToFtp, Fetcher::Page, Expect::Nothing, 0, "712 服务器未响应!", 5000},
    {"RedirectToFtp_Text", Scenario::RedirectToFtp, Fetcher::Text, Expect::Nothing, 0, "", 5000},
    {"RedirectToFtp_ReadFile", Scenario::RedirectToFtp, Fetcher::ReadFile, Expect::Nothing, 0, "", 5000},
    {"RedirectToFtp_Download", Scenario::RedirectToFtp, Fetcher::Download, Expect::Nothing, 0, "", 5000},
    // Pages, texts and file reads keep at most 64 MiB; the download streams to disk. 70 MiB
    // through a sanitizer build on a busy machine take their time: the bound is there to catch
    // an answer that is never given up, not to time the copy.
    {"Oversized_Page", Scenario::Oversized, Fetcher::Page, Expect::Prefix, kCapBytes, "200 OK", 60000},
    {"Oversized_Text", Scenario::Oversized, Fetcher::Text, Expect::Prefix, kCapBytes, "", 60000},
    {"Oversized_ReadFile", Scenario::Oversized, Fetcher::ReadFile, Expect::Prefix, kCapBytes, "", 60000},
    {"Oversized_Download", Scenario::Oversized, Fetcher::Download, Expect::Whole, 0, "", 60000},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, FetchFaultTest, ::testing::ValuesIn(kFaultRows),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             return std::string(info.param.name);
                         });

// The text fetcher's response header buffer holds 5000 bytes with the terminating zero: a
// block that does not fit arrives as 5000 blanks, and its cookies are lost with it; the
// body comes through either way.
struct HeaderBlockRow {
    size_t blockSize;
    bool delivered;
};

class InetHeaderBlockTest : public ::testing::TestWithParam<HeaderBlockRow> {};

TEST_P(InetHeaderBlockTest, OversizedBlockGivesBlanksAndNoCookies)
{
    const HeaderBlockRow& row = GetParam();
    const std::string start =
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nContent-Length: 4\r\nConnection: close"
        "\r\nX-Filler: ";
    const size_t fillerSize = row.blockSize - start.size() - 4;
    const std::string head = start + std::string(fillerSize, 'f');
    ASSERT_EQ(head.size() + 4, row.blockSize);
    RawHttpServer server([&](const RecordedRequest&) {
        ScriptedResponse answer;
        answer.head = head;
        answer.body = "body";
        answer.addContentLength = false;
        return answer;
    });

    Text cookies = "stale";
    Text headers;
    const Stopwatch watch;
    const Bytes body =
        FetchPageInet(server.Url("/anti.s"), 0, {}, nullptr, &cookies, nullptr, &headers);
    EXPECT_LT(watch.ElapsedMs(), 5000);
    EXPECT_EQ(body, "body");
    if (row.delivered) {
        EXPECT_EQ(headers, head + "\r\n\r\n");
        EXPECT_EQ(cookies, "a=1");
    } else {
        EXPECT_EQ(headers, Text(5000, ' '));
        EXPECT_EQ(cookies, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, InetHeaderBlockTest,
                         ::testing::Values(HeaderBlockRow{4000, true}, HeaderBlockRow{4999, true},
                                           HeaderBlockRow{5000, false},
                                           HeaderBlockRow{60000, false}));

} // namespace
} // namespace zevo::test
