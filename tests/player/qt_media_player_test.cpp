// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include "core/song_list_store.h"
#include "os/job_threads.h"
#include "player/media_open_wait.h"
#include "player/media_player_control.h"
#include "player/media_player_reader.h"
#include "player/position_slider.h"
#include "player/preview_window.h"
#include "player/qt_media_player.h"
#include "support/event_wait.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "support/raw_http_server.h"

// The real player over Qt Multimedia, silent under ctest (fakeaudiosink ranked first).

namespace zevo {
namespace {

constexpr int kLoadTimeoutMs = 8000;
// How long a state change of the player may take to show; a loaded machine may be slow.
constexpr int kReachMs = 10000;

std::string DataPath(const std::string& name)
{
    return std::string(ZEVO_PLAYER_TEST_DATA) + "/" + name;
}

std::string ReadData(const std::string& name)
{
    std::ifstream file(DataPath(name), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Workers may be inside getenv (libcurl, the resolver) when the first preview opens, so
// opening a player must leave the environment as it is. A fresh process, so this is the
// process's first player whatever ran before.
TEST(QtMediaPlayerEnvironmentTest, OpeningAPlayerLeavesTheEnvironmentAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::string> before;
            for (char** entry = ::environ; *entry; ++entry)
                before.emplace_back(*entry);
            const char* const* table = ::environ;
            {
                QtMediaPlayer player(MakeHttpMediaReader(), kLoadTimeoutMs);
                test::OpenAndWait(player, DataPath("tone_3s.aac"));
                player.MediaClose();
            }
            std::vector<std::string> after;
            for (char** entry = ::environ; *entry; ++entry)
                after.emplace_back(*entry);
            ::_exit(table == ::environ && before == after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string Repeated(const std::string& part, int times)
{
    std::string whole;
    for (int i = 0; i < times; ++i)
        whole += part;
    return whole;
}

// Serves the test's audio files with Range support, and a few failures.
class MediaServer {
public:
    MediaServer()
        : m_aac(ReadData("tone_3s.aac")), m_m4a(ReadData("tone_5s.m4a")),
          m_long(Repeated(m_aac, 20)),
          m_server([this](const test::RecordedRequest& request) { return Answer(request); })
    {
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }
    // How often `path` was asked for.
    int RequestsFor(const std::string& path) const
    {
        int count = 0;
        for (const test::RecordedRequest& request : m_server.Requests())
            count += request.target == path ? 1 : 0;
        return count;
    }

private:
    test::ScriptedResponse Answer(const test::RecordedRequest& request) const
    {
        if (request.target == "/tone.aac")
            return test::ScriptedResponse::ServeFile(request, m_aac, "audio/aac");
        if (request.target == "/long.aac")
            return test::ScriptedResponse::ServeFile(request, m_long, "audio/aac");
        if (request.target == "/tone.m4a")
            return test::ScriptedResponse::ServeFile(request, m_m4a, "audio/mp4");
        if (request.target == "/slow.aac") {
            auto answer = test::ScriptedResponse::ServeFile(request, m_aac, "audio/aac");
            answer.delayMs = 4000;
            return answer;
        }
        if (request.target == "/never.aac") {
            test::ScriptedResponse silent;
            silent.neverAnswer = true;
            return silent;
        }
        if (request.target == "/noise.aac")
            return test::ScriptedResponse::ServeFile(request, std::string(4000, 'x'), "audio/aac");
        if (request.target == "/endless.aac") {
            auto answer = test::ScriptedResponse::Ok(m_aac, "audio/aac");
            answer.addContentLength = false;
            answer.endlessBody = true;
            return answer;
        }
        if (request.target == "/stalls.aac") {
            auto answer = test::ScriptedResponse::ServeFile(request, m_long, "audio/aac");
            answer.stallAfterBytes = static_cast<long>(m_aac.size());
            return answer;
        }
        if (request.target == "/trickles.aac") {
            // A byte every 5 ms: never still long enough for the stall guard, whole after hours.
            auto answer = test::ScriptedResponse::ServeFile(request, m_long, "audio/aac");
            answer.trickleMs = 5;
            return answer;
        }
        if (request.target == "/breaks.aac") {
            auto answer = test::ScriptedResponse::ServeFile(request, m_long, "audio/aac");
            answer.resetAfterBytes = static_cast<long>(m_aac.size());
            return answer;
        }
        return test::ScriptedResponse::Status(404, "Not Found", "no such file");
    }

    std::string m_aac;
    std::string m_m4a;
    std::string m_long; // a minute: ADTS frames stand alone, so copies play on
    test::RawHttpServer m_server;
};

class QtMediaPlayerTest : public ::testing::Test {
protected:
    MediaServer server;
    QtMediaPlayer player{MakeHttpMediaReader(), kLoadTimeoutMs};
};

TEST_F(QtMediaPlayerTest, PlaysLocalAndStreamedAudio)
{
    ASSERT_EQ(ReadData("tone_3s.aac").substr(0, 2), "\xFF\xF9"); // ADTS sync word
    const struct {
        std::string address;
        int seconds;
    } rows[] = {
        {DataPath("tone_3s.aac"), 3},
        {server.Url("/tone.aac"), 3},
        {server.Url("/tone.m4a"), 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        ASSERT_TRUE(test::OpenAndWait(player, row.address));
        EXPECT_EQ(player.MediaState(), kMediaStopped);
        EXPECT_NEAR(player.MediaLength(), row.seconds, 1);

        EXPECT_TRUE(player.MediaPlay(-1));
        EXPECT_TRUE(
            test::RunEventsUntil([&] { return player.MediaState() == kMediaPlaying; }, kReachMs));
        player.MediaPause();
        EXPECT_TRUE(
            test::RunEventsUntil([&] { return player.MediaState() == kMediaPaused; }, kReachMs));
        EXPECT_TRUE(player.MediaPlay(1000));
        EXPECT_TRUE(
            test::RunEventsUntil([&] { return player.MediaState() == kMediaPlaying; }, kReachMs));
        player.MediaStop();
        EXPECT_TRUE(
            test::RunEventsUntil([&] { return player.MediaState() == kMediaStopped; }, kReachMs));

        player.MediaClose();
        EXPECT_EQ(player.MediaState(), kMediaNone);
        EXPECT_FALSE(player.MediaPlay(-1));
        EXPECT_EQ(player.MediaLength(), 0);
    }
}

TEST_F(QtMediaPlayerTest, OpeningAnotherAddressReplacesTheFirst)
{
    ASSERT_TRUE(test::OpenAndWait(player, server.Url("/tone.m4a")));
    ASSERT_TRUE(player.MediaPlay(-1));
    ASSERT_TRUE(test::OpenAndWait(player, server.Url("/tone.aac")));
    EXPECT_EQ(player.MediaState(), kMediaStopped);
    EXPECT_NEAR(player.MediaLength(), 3, 1);
}

// A song is sought again and again, while playing and from a pause: each seek plays on from
// its place, none ends the song there, and none goes back to the server, which sends the
// song once.
TEST_F(QtMediaPlayerTest, SeeksInAStreamReceivedWholePlayOn)
{
    ASSERT_TRUE(test::OpenAndWait(player, server.Url("/long.aac")));
    ASSERT_NEAR(player.MediaLength(), 60, 2);
    ASSERT_TRUE(player.MediaPlay(-1));
    ASSERT_TRUE(
        test::RunEventsUntil([&] { return player.MediaState() == kMediaPlaying; }, kReachMs));
    const int places[] = {30000, 10000, 40000, 20000, 50000, 5000};
    bool pause = false;
    for (const int place : places) {
        SCOPED_TRACE(place);
        if ((pause = !pause)) {
            player.MediaPause();
            ASSERT_TRUE(test::RunEventsUntil([&] { return player.MediaState() == kMediaPaused; },
                                             kReachMs));
        }
        const auto sought = std::chrono::steady_clock::now();
        EXPECT_TRUE(player.MediaPlay(place));
        // Half a second past the place, which an end there never reaches.
        EXPECT_TRUE(
            test::RunEventsUntil([&] { return player.MediaPosition() >= place + 500; }, kReachMs))
            << "stands at " << player.MediaPosition() << ", state " << player.MediaState();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - sought);
        EXPECT_EQ(player.MediaState(), kMediaPlaying);
        // Played from the place on, not from further on.
        EXPECT_LT(player.MediaPosition(), place + waited.count() + 500);
    }
    EXPECT_EQ(server.RequestsFor("/long.aac"), 1);
    player.MediaClose();
    EXPECT_EQ(player.MediaPosition(), -1);
}

// A song that never arrives whole is no song: a body without end (stopped at its bound, not
// held in memory), one that stops coming, one that breaks off. Each fails the open, even
// though its first part plays.
TEST_F(QtMediaPlayerTest, ASongThatNeverArrivesWholeFailsTheOpen)
{
    QtMediaPlayer impatient(MakeHttpMediaReader(), 1500);
    for (const char* path : {"/endless.aac", "/stalls.aac", "/breaks.aac"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(test::OpenAndWait(impatient, server.Url(path)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(impatient.MediaState(), kMediaNone);
        EXPECT_FALSE(impatient.MediaPlay(-1));
    }
}

// A song whose bytes keep trickling in without a pause long enough for the stall guard fails
// its open once the read has taken its whole time, instead of loading for ever.
TEST_F(QtMediaPlayerTest, ASongThatTricklesForEverFailsTheOpenInTime)
{
    QtMediaPlayer bounded(MakeHttpMediaReader(2), 1500);
    // The wait is bounded too, so a failure does not hang the suite.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(test::OpenAndWait(bounded, server.Url("/trickles.aac"), 30000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(bounded.MediaState(), kMediaNone);
    EXPECT_EQ(server.RequestsFor("/trickles.aac"), 1);
}

// The volume is the player's own and outlasts opening another song.
TEST_F(QtMediaPlayerTest, VolumeStaysAcrossOpens)
{
    EXPECT_DOUBLE_EQ(player.MediaVolume(), 1.0);
    player.SetMediaVolume(0.25);
    ASSERT_TRUE(test::OpenAndWait(player, server.Url("/tone.aac")));
    EXPECT_NEAR(player.MediaVolume(), 0.25, 1e-6);
    player.SetMediaVolume(3.0);
    EXPECT_DOUBLE_EQ(player.MediaVolume(), 1.0);
    player.SetMediaVolume(-1.0);
    EXPECT_DOUBLE_EQ(player.MediaVolume(), 0.0);
}

// The address of a loopback server that has gone again: connections are refused.
std::string GoneServerUrl()
{
    test::RawHttpServer gone(
        [](const test::RecordedRequest&) { return test::ScriptedResponse::Status(500, "Gone"); });
    return gone.Url("/refused.aac");
}

TEST_F(QtMediaPlayerTest, FailedOpensReportFalseAndLeaveNothingOpen)
{
    const std::string rows[] = {
        "",
        DataPath("no_such_file.aac"),
        server.Url("/missing.aac"),
        server.Url("/noise.aac"),
        GoneServerUrl(),
    };
    for (const std::string& address : rows) {
        SCOPED_TRACE(address);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(test::OpenAndWait(player, address));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(kLoadTimeoutMs + 2000));
        EXPECT_EQ(player.MediaState(), kMediaNone);
        EXPECT_FALSE(player.MediaPlay(-1));
        EXPECT_EQ(player.MediaLength(), 0);
    }
}

// A close while the open still waits for the server drops the open: it is never reported,
// not even once the server's answer comes, and nothing is open.
TEST_F(QtMediaPlayerTest, CloseDuringTheOpenDropsIt)
{
    int told = 0;
    player.MediaOpen(server.Url("/slow.aac"), [&told](bool) { ++told; });
    EXPECT_FALSE(test::RunEventsUntil([&told] { return told > 0; }, 300));
    player.MediaClose();
    // The server answers after 4 s; the dropped open stays silent past that.
    EXPECT_FALSE(test::RunEventsUntil([&told] { return told > 0; }, 6000));
    EXPECT_EQ(player.MediaState(), kMediaNone);
    EXPECT_FALSE(player.MediaPlay(-1));
}

// PreviewWindow over the real player, with one selected row whose aac address is `aac`.
struct RealPlayerPreview {
    explicit RealPlayerPreview(const std::string& aac)
    {
        const int row = songs.AppendRow({});
        songs.SetCell(row, kColumnName, "Tone");
        songs.SetCell(row, kColumnSinger, "Lab");
        songs.SetCell(row, kColumnAac, aac);
        songs.SetSelectedRow(row);
    }
    MediaPlayer& Player() const
    {
        return window->findChild<MediaPlayerControl*>(QStringLiteral("媒体播放1"))->Player();
    }

    test::FakeSystem system;
    test::FakeDesktop desktop;
    test::FakeWindows windows;
    SongListStore songs;
    SaveFolder saveFolder{FindSettingsLocation(system)};
    AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};
    QWidget owner;
    PreviewWindow* window =
        new PreviewWindow(&owner, context, windows,
                          std::make_unique<QtMediaPlayer>(MakeHttpMediaReader(), kLoadTimeoutMs));
};

// A click as the window system hands it over: queued with the platform's other input, so
// that only an event loop that takes user input delivers it.
void QueuePlatformClick(QWidget* widget)
{
    QWidget* top = widget->window();
    const QPoint centre = widget->rect().center();
    const QPointF local = widget->mapTo(top, centre);
    const QPointF global = widget->mapToGlobal(centre);
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(top->windowHandle(), local, global,
                                                    Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Async>(top->windowHandle(), local, global,
                                                    Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease);
}

// While the player waits for a server that never sends the song, the window takes the
// user's clicks: 停止 ends the wait at once and the start ends quietly.
TEST_F(QtMediaPlayerTest, StopClickedWhileTheSongLoadsEndsTheWait)
{
    RealPlayerPreview preview(server.Url("/never.aac"));
    PreviewWindow* window = preview.window;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* stop = window->findChild<QPushButton*>(QStringLiteral("按钮_停止"));
    ASSERT_NE(stop, nullptr);
    bool stopClicked = false;
    QObject::connect(stop, &QPushButton::clicked, stop, [&stopClicked] { stopClicked = true; });
    QTimer::singleShot(300, window, [stop] { QueuePlatformClick(stop); });

    window->PreviewSong();
    EXPECT_TRUE(test::RunEventsUntil([&] { return stopClicked; }, kLoadTimeoutMs / 2))
        << "the click waited for the load to give up";
    EXPECT_TRUE(preview.desktop.Messages().empty());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("透明标签_时间"))->text().toStdString(),
              "0:00/0:00");
    EXPECT_EQ(preview.Player().MediaState(), kMediaNone);
}

// The window over the real player: the streamed song plays with its length on the slider.
TEST_F(QtMediaPlayerTest, PreviewWindowPlaysAStreamedSong)
{
    RealPlayerPreview preview(server.Url("/tone.aac"));
    PreviewWindow* window = preview.window;

    window->PreviewSong();
    EXPECT_TRUE(test::RunEventsUntil([&] { return window->IsCounting(); }, kReachMs));
    EXPECT_TRUE(preview.desktop.Messages().empty());
    EXPECT_NEAR(window->findChild<PositionSlider*>(QStringLiteral("滑块条1"))->Maximum(), 3, 1);
    EXPECT_EQ(window->windowTitle().toStdString(), "Lab - Tone");
    EXPECT_TRUE(test::RunEventsUntil([&] { return preview.Player().MediaState() == kMediaPlaying; },
                                     kReachMs));
    window->StopPreview();
    EXPECT_EQ(preview.Player().MediaState(), kMediaNone);
}

// A second preview, and a close, while the first one's open waits on a server that sends
// nothing: each is taken at once, with no event loop of the player's own on the stack; the
// second preview plays, the first one's read ends long before its stall guard would end it,
// and no open is ever reported but the one that won.
TEST_F(QtMediaPlayerTest, ASecondPreviewOrACloseDuringTheOpenIsTakenAtOnce)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "second preview");
        RealPlayerPreview preview(server.Url("/never.aac"));
        SongListStore& songs = preview.songs;
        PreviewWindow* window = preview.window;
        const int row = songs.SelectedRow();
        const int jobsBefore = JobThreads::LiveInProcess();
        // Sees how deep the event loops stand whenever the events run.
        int deepestLoop = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, &probe, [&deepestLoop] {
            deepestLoop = std::max(deepestLoop, QThread::currentThread()->loopLevel());
        });
        probe.start(20);

        window->PreviewSong();
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("透明标签_时间"))->text(),
                  QStringLiteral("音乐加载中..."));
        EXPECT_FALSE(test::RunEventsUntil([&] { return window->IsCounting(); }, 500));
        if (byClose) {
            window->close();
        } else {
            songs.SetCell(row, kColumnAac, server.Url("/tone.aac"));
            window->PreviewSong();
            EXPECT_TRUE(test::RunEventsUntil([&] { return window->IsCounting(); }, kReachMs));
            EXPECT_EQ(window->State().PreviewAddress, server.Url("/tone.aac"));
            EXPECT_NEAR(window->findChild<PositionSlider*>(QStringLiteral("滑块条1"))->Maximum(), 3,
                        1);
        }
        // The stall guard would take 8 s; the cancel ends the read's job within about a
        // second (and the second song's read has ended with its whole body).
        EXPECT_TRUE(test::RunEventsUntil([&] { return JobThreads::LiveInProcess() <= jobsBefore; },
                                         kLoadTimeoutMs / 2));
        EXPECT_EQ(deepestLoop, 0);
        EXPECT_TRUE(preview.desktop.Messages().empty());
        EXPECT_EQ(window->IsCounting(), !byClose);
        window->close();
    }
}

} // namespace
} // namespace zevo
