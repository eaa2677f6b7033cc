// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A song's download over a line that breaks: one server on 127.0.0.1 whose connections are
// scripted one by one (reset or closed at a byte, silent, a Range ignored, a new version
// between connections, a wrong Content-Range, a 416). The download reconnects for the rest
// and keeps the song byte for byte, or ends with no file and says why. Stall time and
// waits are short here; the rules are the same as the program's.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fault_fixture.h"
#include "files/song_download.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

constexpr size_t kSongSize = 300000;

// What one connection does.
enum class Cut { None, Reset, Close, Silence };
enum class Answer {
    Honour, // serves the range asked for, checking If-Range against the current version
    IgnoreRange, // the whole song with 200, whatever is asked
    NewVersion, // from here on another version of the song with another ETag
    WrongRange, // a 206 starting at byte 0 whatever is asked
    Refuse416,
};
struct Connection {
    Answer answer = Answer::Honour;
    Cut cut = Cut::None;
    size_t atBodyByte = 0;
};

struct ResumeCase {
    const char* name;
    // One script per connection; the last one stands for every later connection.
    std::vector<Connection> connections;
    bool completes;
    bool secondVersion; // the stored song is the second version
    size_t requests; // how many requests the download makes
    DownloadBreak cause;
    // The Range of the second request when the first connection ends at a known byte
    // ("" for none); nullptr where the byte is not known.
    const char* secondRange = nullptr;
};

// Where the body of an answer is cut: a reset and a silence count bytes on the wire, so
// the head's size is added; a close sends fewer body bytes than its Content-Length says.
void CutAnswer(ScriptedResponse& answer, const Connection& connection)
{
    const long onWire = static_cast<long>(answer.head.size() + 64 + connection.atBodyByte);
    switch (connection.cut) {
    case Cut::None:
        break;
    case Cut::Reset:
        answer.resetAfterBytes = onWire;
        break;
    case Cut::Silence:
        answer.stallAfterBytes = onWire;
        break;
    case Cut::Close:
        answer.head += "\r\nContent-Length: " + std::to_string(answer.body.size());
        answer.body.resize(std::min(answer.body.size(), connection.atBodyByte));
        break;
    }
}

class ResumeTest : public ::testing::TestWithParam<ResumeCase> {
protected:
    ResumeTest()
        : m_versions{PatternBytes(kSongSize, 3), PatternBytes(kSongSize, 7)},
          m_server([this](const RecordedRequest& request) { return Serve(request); })
    {
    }

    ScriptedResponse Serve(const RecordedRequest& request)
    {
        const std::lock_guard lock(m_mutex);
        const std::vector<Connection>& script = GetParam().connections;
        const Connection& connection = script[std::min(m_served++, script.size() - 1)];
        if (connection.answer == Answer::NewVersion)
            m_version = 1;
        const std::string tag = m_version == 0 ? "\"v1\"" : "\"v2\"";
        const std::string& song = m_versions[m_version];
        RecordedRequest asked = request;
        const std::string ifRange = request.Header("If-Range");
        if (connection.answer == Answer::IgnoreRange || (!ifRange.empty() && ifRange != tag))
            asked.headerLines.clear();
        ScriptedResponse answer = ScriptedResponse::ServeFile(asked, song, "audio/mpeg");
        if (connection.answer == Answer::WrongRange)
            answer = ScriptedResponse::Status(206, "Partial Content", song.substr(0, 1000));
        if (connection.answer == Answer::WrongRange)
            answer.head += "\r\nContent-Range: bytes 0-999/" + std::to_string(song.size());
        if (connection.answer == Answer::Refuse416)
            answer = ScriptedResponse::Status(416, "Range Not Satisfiable");
        answer.head += "\r\nETag: " + tag;
        CutAnswer(answer, connection);
        return answer;
    }

    DownloadLimits FastLimits()
    {
        DownloadLimits limits{5, 5};
        limits.reconnect = ReconnectRules{6, 1000, 50, 200, 20000};
        limits.cancelled = &m_cancelled;
        return limits;
    }

    ScratchFolder m_folder{"zevo-resume"};
    const std::string m_versions[2];
    std::mutex m_mutex;
    size_t m_served = 0;
    int m_version = 0;
    std::atomic<bool> m_cancelled{false};
    RawHttpServer m_server;
};

TEST_P(ResumeTest, CarriesOnOrFailsWithoutAFile)
{
    const ResumeCase& c = GetParam();
    const std::string file = m_folder.Path() + "/song.mp3";
    const DownloadOutcome outcome = DownloadFile(m_server.Url("/song.mp3"), file, {}, FastLimits());

    EXPECT_EQ(outcome.complete, c.completes) << DescribeDownloadBreak(outcome);
    EXPECT_EQ(outcome.cause, c.cause) << DescribeDownloadBreak(outcome);
    const std::vector<RecordedRequest> requests = m_server.Requests();
    EXPECT_EQ(requests.size(), c.requests);
    if (c.completes) {
        EXPECT_TRUE(ReadFileBytes(file) == m_versions[c.secondVersion ? 1 : 0])
            << "the stored song differs from the served one";
        EXPECT_TRUE(DescribeDownloadBreak(outcome).empty());
    } else {
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(DescribeDownloadBreak(outcome).empty());
    }
    // The first request asks for the song; each later one for the rest, naming the version
    // the bytes so far belong to.
    ASSERT_FALSE(requests.empty());
    if (c.secondRange) {
        ASSERT_GE(requests.size(), 2U);
        EXPECT_EQ(requests[1].Header("Range"), c.secondRange);
    }
    EXPECT_EQ(requests.front().HeaderCount("Range"), 0);
    for (size_t at = 1; at < requests.size(); ++at) {
        const std::string range = requests[at].Header("Range");
        if (range.empty())
            continue;
        EXPECT_EQ(range.rfind("bytes=", 0), 0U) << range;
        EXPECT_EQ(range.back(), '-') << range;
        EXPECT_FALSE(requests[at].Header("If-Range").empty()) << "no If-Range with " << range;
    }
}

const Connection kHonour{};
Connection CutAt(Cut cut, size_t at, Answer answer = Answer::Honour)
{
    return {answer, cut, at};
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ResumeTest,
    ::testing::Values(
        ResumeCase{
            "ResetOnce", {CutAt(Cut::Reset, 100000), kHonour}, true, false, 2, DownloadBreak::None},
        ResumeCase{"CloseOnce",
                   {CutAt(Cut::Close, 150000), kHonour},
                   true,
                   false,
                   2,
                   DownloadBreak::None,
                   "bytes=150000-"},
        ResumeCase{"SilenceOnce",
                   {CutAt(Cut::Silence, 120000), kHonour},
                   true,
                   false,
                   2,
                   DownloadBreak::None},
        ResumeCase{"SeveralCuts",
                   {CutAt(Cut::Reset, 40000), CutAt(Cut::Close, 30000), CutAt(Cut::Silence, 50000),
                    CutAt(Cut::Reset, 20000), kHonour},
                   true,
                   false,
                   5,
                   DownloadBreak::None},
        ResumeCase{"RangeIgnoredStartsAgain",
                   {CutAt(Cut::Close, 150000), CutAt(Cut::None, 0, Answer::IgnoreRange)},
                   true,
                   false,
                   2,
                   DownloadBreak::None,
                   "bytes=150000-"},
        ResumeCase{"NewVersionStartsAgain",
                   {CutAt(Cut::Close, 150000), CutAt(Cut::None, 0, Answer::NewVersion)},
                   true,
                   true,
                   2,
                   DownloadBreak::None},
        ResumeCase{
            "CutAgainAfterStartingAgain",
            {CutAt(Cut::Close, 150000), CutAt(Cut::Close, 90000, Answer::IgnoreRange), kHonour},
            true,
            false,
            3,
            DownloadBreak::None},
        ResumeCase{"WrongContentRangeFails",
                   {CutAt(Cut::Close, 150000), CutAt(Cut::None, 0, Answer::WrongRange)},
                   false,
                   false,
                   2,
                   DownloadBreak::BadRange},
        ResumeCase{"RangeRefusedFails",
                   {CutAt(Cut::Close, 150000), CutAt(Cut::None, 0, Answer::Refuse416)},
                   false,
                   false,
                   2,
                   DownloadBreak::Status},
        ResumeCase{
            "EndlessCutsFail", {CutAt(Cut::Close, 0)}, false, false, 7, DownloadBreak::Closed, ""}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// The causes as the user reads them.
TEST(ResumeCauseTest, NamesWhereTheSongBroke)
{
    DownloadOutcome reset;
    reset.cause = DownloadBreak::Reset;
    reset.bytes = 10LL << 20;
    reset.total = 20LL << 20;
    reset.reconnects = 6;
    EXPECT_EQ(DescribeDownloadBreak(reset),
              "connection reset at 10.0 of 20.0 MB after 6 reconnects");
    DownloadOutcome silent;
    silent.cause = DownloadBreak::Silent;
    silent.silentSeconds = 300;
    EXPECT_EQ(DescribeDownloadBreak(silent), "no data for 300 s");
    DownloadOutcome refused;
    refused.cause = DownloadBreak::Status;
    refused.status = 416;
    refused.askedRange = true;
    EXPECT_EQ(DescribeDownloadBreak(refused), "server answered 416 to a range");
}

// A bare CR inside an ETag ends the value there: the validator sent back is the tag alone,
// never a header line of the server's choosing, and the song carries on.
TEST(ResumeValidatorTest, AControlCharacterInTheETagNeverReachesTheWire)
{
    const std::string song = PatternBytes(50000);
    RawHttpServer server([&song](const RecordedRequest& request) {
        ScriptedResponse answer = ScriptedResponse::ServeFile(request, song, "audio/mpeg");
        answer.head += "\r\nETag: \"v1\"\rX-Injected: yes";
        answer.head += "\r\nContent-Length: " + std::to_string(answer.body.size());
        // The first answer breaks off after 100 bytes of the song.
        if (request.Header("Range").empty())
            answer.body.resize(100);
        return answer;
    });
    ScratchFolder folder("zevo-resume");
    DownloadLimits limits{5, 5};
    limits.reconnect = ReconnectRules{6, 1000, 50, 200, 30000};
    const DownloadOutcome outcome =
        DownloadFile(server.Url("/song.mp3"), folder.Path() + "/song.mp3", {}, limits);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(ReadFileBytes(folder.Path() + "/song.mp3"), song);
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_GE(requests.size(), 2U);
    for (const RecordedRequest& request : requests) {
        EXPECT_EQ(request.HeaderCount("X-Injected"), 0);
        for (const std::string& line : request.headerLines)
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
    EXPECT_EQ(requests[1].Header("Range"), "bytes=100-");
}

// A server that falls silent for good: given up once nothing arrived for the quiet time,
// however many reconnects are left.
TEST(ResumeQuietTest, GivesUpAfterTheQuietTime)
{
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse answer = ScriptedResponse::Ok(PatternBytes(50000), "audio/mpeg");
        // Part of the status line, then nothing.
        answer.stallAfterBytes = 5;
        return answer;
    });
    ScratchFolder folder("zevo-resume");
    DownloadLimits limits{5, 5};
    limits.reconnect = ReconnectRules{100, 1000, 50, 200, 3000};
    const DownloadOutcome outcome =
        DownloadFile(server.Url("/song.mp3"), folder.Path() + "/song.mp3", {}, limits);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.cause, DownloadBreak::Silent);
    EXPECT_EQ(DescribeDownloadBreak(outcome).rfind("no data for ", 0), 0U)
        << DescribeDownloadBreak(outcome);
    EXPECT_LT(server.Requests().size(), 100U);
}

// A wait to reconnect ends soon after the caller gives up.
TEST(ResumeCancelTest, CancelEndsTheWait)
{
    RawHttpServer server([](const RecordedRequest& request) {
        ScriptedResponse answer =
            ScriptedResponse::ServeFile(request, PatternBytes(50000), "audio/mpeg");
        // 100 bytes of the song, then a close; nothing more on any later connection.
        answer.head += "\r\nContent-Length: " + std::to_string(answer.body.size());
        answer.body.resize(request.Header("Range").empty() ? 100 : 0);
        return answer;
    });
    ScratchFolder folder("zevo-resume");
    std::atomic<bool> cancelled{false};
    DownloadLimits limits{5, 5};
    // The second reconnect waits ten minutes: only the cancel can end it.
    limits.reconnect = ReconnectRules{6, 1000, 600000, 600000, 3600000};
    limits.cancelled = &cancelled;
    std::thread canceller;
    limits.onReconnect = [&](int reconnect, int) {
        if (reconnect == 2)
            canceller = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                cancelled = true;
            });
    };
    const Stopwatch watch;
    const DownloadOutcome outcome =
        DownloadFile(server.Url("/song.mp3"), folder.Path() + "/song.mp3", {}, limits);
    ASSERT_TRUE(canceller.joinable()) << "no second reconnect";
    canceller.join();
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.cause, DownloadBreak::Cancelled);
    EXPECT_LT(watch.ElapsedMs(), 60000) << "the wait ran on after the cancel";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/song.mp3"));
}

// The row of a song whose connection breaks: "下载成功" with the whole song; with a server
// that refuses the rest, "下载失败", no file, and the cause in the result.
class ResumeRowTest : public FaultTest {
protected:
    ResumeRowTest()
        : m_song(PatternBytes(kSongSize, 5)), m_server([this](const RecordedRequest& request) {
              ScriptedResponse answer = ScriptedResponse::ServeFile(request, m_song, "audio/mpeg");
              if (request.Header("Range").empty()) {
                  answer.head += "\r\nContent-Length: " + std::to_string(answer.body.size());
                  answer.body.resize(kSongSize / 2);
              } else if (m_refuseRanges) {
                  answer = ScriptedResponse::Status(416, "Range Not Satisfiable");
              }
              return answer;
          })
    {
        m_system.downloadWithNotice = [this](const Text& address, int fd,
                                             const DownloadProgress& progress,
                                             const ReconnectNotice& reconnecting) {
            DownloadLimits limits = SongDownloadLimits();
            limits.onReconnect = reconnecting;
            return DownloadIntoFile(address, fd, progress, limits);
        };
        m_context.writeTags = false;
    }

    const std::string m_song;
    std::atomic<bool> m_refuseRanges{false};
    RawHttpServer m_server;
};

TEST_F(ResumeRowTest, CutSongIsStoredWhole)
{
    AddSelectedRow("Song", "Singer", "MUSIC_9", m_server.Url("/n/song.mp3"));
    int reconnects = 0;
    const SongDownloadResult result =
        DownloadSongRow(m_context, m_songs.SelectedRowRef(), {}, [&](int, int) { ++reconnects; });
    EXPECT_EQ(result.outcome, SongDownloadOutcome::Downloaded) << result.failureCause;
    EXPECT_EQ(reconnects, 1);
    EXPECT_TRUE(ReadFileBytes(m_saveDir + "/Singer - Song.mp3") == m_song);
}

TEST_F(ResumeRowTest, RefusedRestFailsWithItsCause)
{
    m_refuseRanges = true;
    WriteFileBytes(m_saveDir + "/Other - Kept.mp3", PatternBytes(5000, 2));
    AddSelectedRow("Song", "Singer", "MUSIC_9", m_server.Url("/n/song.mp3"));
    const FileContents before = ReadTree(m_root);
    const SongDownloadResult result = DownloadSongRow(m_context, m_songs.SelectedRowRef());
    EXPECT_EQ(result.outcome, SongDownloadOutcome::Failed);
    EXPECT_EQ(result.failureCause, "server answered 416 to a range");
    EXPECT_TRUE(ReadTree(m_root) == before) << "a partial or a song was left behind";
}

} // namespace
} // namespace zevo::test
