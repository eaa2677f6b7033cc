// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The demo service executable: its announced address, the catalogue with the real demo
// media, ranges for the preview, and a clean exit on the usual stop signals.

#include <csignal>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/demo_service_process.h"
#include "support/test_files.h"

namespace zevo::test {
namespace {

using namespace std::chrono_literals;

// Reads a committed demo media file by name; the tests compare what the service sends against
// these bytes.
std::string ReadMediaFile(const std::string& name)
{
    return ReadFileBytes(std::string(ZEVO_DEMO_MEDIA_DIR) + "/" + name);
}

// The text between <tag> and </tag> of a song-information document.
std::string TagValue(const std::string& document, const std::string& tag)
{
    // Only the first opening tag counts, and the closing tag is searched from there on, so a
    // missing tag or a missing close both give an empty string; for "<a>x</a>" and tag "a", start
    // is 0, end is 4, and substr(3, 4 - 0 - 3) gives "x".
    const std::string open = "<" + tag + ">";
    const size_t start = document.find(open);
    if (start == std::string::npos)
        return {};
    const size_t end = document.find("</" + tag + ">", start);
    return end == std::string::npos
               ? std::string()
               : document.substr(start + open.size(), end - start - open.size());
}

// Each test starts its own service process and talks to it over one client on the port the service
// announced.
class DemoServiceTest : public ::testing::Test {
protected:
    // Starts the service on a free port; the test fails when no address is announced.
    void Start(bool ignoreInterrupt = false)
    {
        // The port argument "0" leaves the choice of a free port to the service, so the real port
        // is known only from the announced line.
        process = std::make_unique<DemoServiceProcess>(ZEVO_DEMO_SERVICE, "0", ignoreInterrupt);
        ASSERT_TRUE(process->Started());
        // Waits up to 10 s for the first output line; any port AnnouncedPort gives that is not
        // positive fails the test with that line shown.
        const std::string line = process->ReadLine(10s);
        port = AnnouncedPort(line);
        ASSERT_GT(port, 0) << "announced: " << line;
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        // Five-second timeouts keep a hung service from stalling the test.
        client->set_connection_timeout(5);
        client->set_read_timeout(5);
    }

    // A missing response or a status other than 200 is recorded as a non-fatal failure; the body
    // is still returned on a wrong status, and is empty only when nothing answered.
    std::string Body(const std::string& target)
    {
        const httplib::Result result = client->Get(target);
        EXPECT_TRUE(result) << target;
        if (!result)
            return {};
        EXPECT_EQ(result->status, 200) << target;
        return result->body;
    }

    // "/resource/<path>" of an address the service handed out for itself.
    std::string OwnTarget(const std::string& address)
    {
        const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
        // rfind(prefix, 0) == 0 holds only when the address begins with the service's own origin.
        EXPECT_EQ(address.rfind(prefix, 0), 0u) << address;
        // The min keeps the cut within the string, so a shorter foreign address yields an empty
        // target instead of throwing.
        return address.substr(std::min(prefix.size(), address.size()));
    }

    std::unique_ptr<DemoServiceProcess> process;
    int port = 0;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoServiceTest, SearchFindsTheCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    // 稻香: one song; 周杰伦: every song of that singer.
    const std::string one = Body("/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music"
                                 "&key=%E7%A8%BB%E9%A6%99");
    // rfind(..., 0) == 0 requires the reply to begin with the total, not merely to contain it.
    EXPECT_EQ(one.rfind("{'total':'1',", 0), 0u) << one;
    EXPECT_NE(one.find("'rid':'MUSIC_6736927','songName':'稻香'"), std::string::npos) << one;
    const std::string four = Body("/webmusic/getsjplayinfo?flag=6&key=%E5%91%A8%E6%9D%B0%E4%BC%A6");
    EXPECT_EQ(four.rfind("{'total':'4',", 0), 0u) << four;
    const std::string duet = Body("/webmusic/getsjplayinfo?flag=6&key=Garfunkel");
    EXPECT_NE(duet.find("'songName':'The Sound of Silence: Live/1981'"), std::string::npos) << duet;
}

// One catalogue song with the committed files it must be served with and the Content-Type its
// picture must carry.
struct DemoSong {
    const char* rid;
    const char* mp3;
    const char* aac;
    const char* picture;
    const char* pictureType;
};

// The first three songs of the catalogue take the three media sets in turn.
constexpr DemoSong kDemoSongs[] = {
    {"MUSIC_6736927", "tone1.mp3", "tone1.aac", "artist1.jpg", "image/jpeg"},
    {"MUSIC_324244", "tone2.mp3", "tone2.aac", "artist2.png", "image/png"},
    {"MUSIC_228908", "tone3.mp3", "tone3.aac", "artist3.jpg", "image/jpeg"},
};

TEST_F(DemoServiceTest, ServesTheDemoMediaOfEachSong)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DemoSong& song : kDemoSongs) {
        SCOPED_TRACE(song.rid);
        const std::string mp3 = ReadMediaFile(song.mp3);
        const std::string aac = ReadMediaFile(song.aac);
        const std::string picture = ReadMediaFile(song.picture);
        // The range 1000-1999 asked for below needs at least 2000 bytes of aac.
        ASSERT_GT(aac.size(), 2000u);

        const std::string document =
            Body(std::string("/webmusic/st/getNewMuiseByRid?rid=") + song.rid);
        const std::string mp3Path = TagValue(document, "mp3path");
        ASSERT_FALSE(mp3Path.empty()) << document;
        // mp3dl names the service's own host and port.
        EXPECT_EQ(TagValue(document, "mp3dl"), "127.0.0.1:" + std::to_string(port));
        // mp3path is relative and is served under /resource/.
        EXPECT_TRUE(Body("/resource/" + mp3Path) == mp3) << "mp3 differs from " << song.mp3;

        // The picture address is absolute, so its origin is stripped before the request.
        const httplib::Result shown = client->Get(OwnTarget(TagValue(document, "artist_pic240")));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->body == picture) << "picture differs from " << song.picture;
        EXPECT_EQ(shown->get_header_value("Content-Type"), song.pictureType);

        // The preview seeks with ranges: 206 and exactly the bytes asked for.
        const httplib::Result part = client->Get("/resource/" + TagValue(document, "aacpath"),
                                                 {{"Range", "bytes=1000-1999"}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_TRUE(part->body == aac.substr(1000, 1000)) << "range of " << song.aac;
        // The total after the slash is the whole file's size; for an aac of 5000 bytes the header
        // reads "bytes 1000-1999/5000".
        EXPECT_EQ(part->get_header_value("Content-Range"),
                  "bytes 1000-1999/" + std::to_string(aac.size()));

        // With response=url the conversion answers with a full address back on this service, which
        // must serve the same bytes as the mp3.
        const std::string high = Body(std::string("/anti.s?type=convert_url&response=url&rid=")
                                      + song.rid + "&format=mp3");
        EXPECT_TRUE(Body(OwnTarget(high)) == mp3) << "high quality differs from " << song.mp3;
    }
}

TEST_F(DemoServiceTest, OneSongCannotBeResolved)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // This rid is listed by name, but its document must carry no .mp3 path.
    const std::string document = Body("/webmusic/st/getNewMuiseByRid?rid=MUSIC_404404");
    EXPECT_NE(document.find("<name>消失的歌</name>"), std::string::npos) << document;
    EXPECT_EQ(document.find(".mp3"), std::string::npos) << document;
}

struct StopCase {
    int signal;
    bool startedWithInterruptIgnored;
};

class DemoServiceStopTest : public DemoServiceTest,
                            public ::testing::WithParamInterface<StopCase> {};

TEST_P(DemoServiceStopTest, StopsCleanlyOnSignal)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().startedWithInterruptIgnored));
    // A kept-alive connection must not hold the stop up.
    EXPECT_FALSE(Body("/webmusic/st/getNewMuiseByRid?rid=MUSIC_6736927").empty());

    // The wait status, or no value when the process still runs 5 s after the signal.
    const std::optional<int> status = process->Stop(GetParam().signal, 5s);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the signal";
    // WIFEXITED tells a normal exit from death by the signal, and only an exit code of 0 passes.
    EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // A fresh client, because the fixture's client may still hold its kept-alive connection; the
    // request must fail since nothing listens on the port any more.
    httplib::Client after("127.0.0.1", port);
    after.set_connection_timeout(1);
    EXPECT_FALSE(after.Get("/webmusic/getsjplayinfo?key=a")) << "still answering";
}

// SIGINT is tried twice: once normally and once for a service started with interrupts ignored.
INSTANTIATE_TEST_SUITE_P(Signals, DemoServiceStopTest,
                         ::testing::Values(StopCase{SIGTERM, false}, StopCase{SIGINT, false},
                                           StopCase{SIGINT, true}));

TEST_F(DemoServiceTest, RefusesBadPortsWithAnError)
{
    // The first service holds a port, so the last row can ask for one that is surely taken.
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Row {
        std::string argument;
        int exitStatus;
    };
    // Exit status 2 for an argument that is not a port number in range, 1 when the port cannot be
    // bound.
    const Row rows[] = {
        {"abc", 2},
        {"70000", 2},
        {"-1", 2},
        {std::to_string(port), 1}, // taken by the running service
    };
    for (const Row& row : rows) {
        DemoServiceProcess second(ZEVO_DEMO_SERVICE, row.argument);
        ASSERT_TRUE(second.Started());
        // An empty line means no address was announced.
        EXPECT_EQ(second.ReadLine(5s), "") << row.argument;
        const std::optional<int> status = second.WaitForExit(5s);
        ASSERT_TRUE(status.has_value()) << row.argument;
        EXPECT_TRUE(WIFEXITED(*status)) << row.argument;
        EXPECT_EQ(WEXITSTATUS(*status), row.exitStatus) << row.argument;
    }
}

} // namespace
} // namespace zevo::test
