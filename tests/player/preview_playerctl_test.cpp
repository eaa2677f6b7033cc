// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview driven by playerctl, the desktop's own MPRIS client, over the private session
// bus the tests run on, with the real player streaming a song from a loopback server.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "player/media_player_control.h"
#include "player/preview_window.h"
#include "player/qt_media_player.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "support/raw_http_server.h"

namespace zevo {
namespace {

constexpr int kLoadTimeoutMs = 8000;
// Long enough for a state change of the player (or a wrong end of the stream) to show.
constexpr int kSettleMs = 400;
// A loaded machine may be slow to get there.
constexpr int kReachMs = 10000;

// A minute of audio: the 3 s test tone twenty times over (ADTS frames stand alone).
std::string LongSong()
{
    std::ifstream file(std::string(ZEVO_PLAYER_TEST_DATA) + "/tone_3s.aac", std::ios::binary);
    std::ostringstream tone;
    tone << file.rdbuf();
    std::string song;
    for (int i = 0; i < 20; ++i)
        song += tone.str();
    return song;
}

struct Answer {
    int exitCode = -1;
    std::string out;
};

class PreviewPlayerctlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "playerctl is not installed";
        window = new PreviewWindow(
            &owner, context, windows,
            std::make_unique<QtMediaPlayer>(MakeHttpMediaReader(), kLoadTimeoutMs));
        const int row = songs.AppendRow({});
        songs.SetCell(row, kColumnName, "Tone");
        songs.SetCell(row, kColumnSinger, "Lab");
        songs.SetCell(row, kColumnAac, server.Url("/long.aac"));
        songs.SetSelectedRow(row);
        window->show();
        window->PreviewSong();
        // The song opens while the events run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsCounting(); }, kReachMs));
        ASSERT_TRUE(desktop.Messages().empty());
        ASSERT_NEAR(window->Track().lengthSeconds, 60, 2);
        // The preview starts playing by itself; on a loaded machine the player may take a
        // moment to say so, and a place set before that counts as set while stopped.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->MediaState() == kMediaPlaying; }, kReachMs));
    }

    void TearDown() override { delete window; }

    // Runs playerctl on zevo's player while the window answers on this thread.
    Answer Playerctl(const QString& command)
    {
        QProcess process;
        process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=zevo")}
                                                       + command.split(QLatin1Char(' ')));
        const bool ended =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
        EXPECT_TRUE(ended) << command.toStdString();
        if (!ended)
            process.kill();
        return {process.exitCode(), process.readAllStandardOutput().trimmed().toStdString()};
    }

    // Whether `state` comes about (on a loaded machine it may take a while) and still holds
    // a moment later, when a wrong turn of the player would have shown.
    static bool ComesAndHolds(const std::function<bool()>& state)
    {
        if (!QTest::qWaitFor(state, kReachMs))
            return false;
        QTest::qWait(kSettleMs);
        return state();
    }

    std::string Status() { return Playerctl(QStringLiteral("status")).out; }
    double Position() { return std::stod(Playerctl(QStringLiteral("position")).out); }
    MediaPlayer& Media() const
    {
        return window->findChild<MediaPlayerControl*>(QStringLiteral("媒体播放1"))->Player();
    }

    test::RawHttpServer server{[song = LongSong()](const test::RecordedRequest& request) {
        return test::ScriptedResponse::ServeFile(request, song, "audio/aac");
    }};
    test::FakeSystem system;
    test::FakeDesktop desktop;
    test::FakeWindows windows;
    SongListStore songs;
    SaveFolder saveFolder{FindSettingsLocation(system)};
    AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};
    QWidget owner;
    PreviewWindow* window = nullptr;
};

// Each command leaves the status it names, and the window and its player agree: a pause
// stops the sound and the clock, a play (which seeks to the slider's place) keeps playing.
// The steps start and end playing, so the rounds follow each other.
TEST_F(PreviewPlayerctlTest, PlayPauseSequencesDoWhatTheySay)
{
    const struct {
        const char* command;
        const char* status;
    } steps[] = {
        {"play-pause", "Paused"},  {"pause", "Paused"},        {"play", "Playing"},
        {"play-pause", "Paused"},  {"play-pause", "Playing"},  {"pause", "Paused"},
        {"play", "Playing"},       {"position 30", "Playing"}, {"pause", "Paused"},
        {"play-pause", "Playing"}, {"position 10", "Playing"}, {"play-pause", "Paused"},
        {"play", "Playing"},       {"pause", "Paused"},        {"play-pause", "Playing"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::to_string(round) + ": " + step.command);
            EXPECT_EQ(Playerctl(QString::fromLatin1(step.command)).exitCode, 0);
            const bool playing = std::string(step.status) == "Playing";
            EXPECT_TRUE(ComesAndHolds([&] {
                return window->IsCounting() == playing
                       && window->MediaState() == (playing ? kMediaPlaying : kMediaPaused);
            })) << "counting "
                << window->IsCounting() << ", player state " << window->MediaState();
            EXPECT_EQ(Status(), step.status);
        }
    }
}

// The position is the player's at the moment asked, not the window's 2 s estimate.
TEST_F(PreviewPlayerctlTest, PositionVolumeAndAPlaceSetWhileStopped)
{
    ASSERT_EQ(Playerctl(QStringLiteral("position 30")).exitCode, 0);
    EXPECT_TRUE(ComesAndHolds([&] { return window->MediaPosition() >= 30000; }));
    // Read at once, it is where the song is: past the place, well short of the 2 s step.
    double position = Position();
    EXPECT_GE(position, 30.0);
    EXPECT_LT(position, 30.0 + 1.5);
    EXPECT_EQ(window->MediaState(), kMediaPlaying);

    EXPECT_EQ(Playerctl(QStringLiteral("volume 0.5")).exitCode, 0);
    EXPECT_EQ(Playerctl(QStringLiteral("volume")).out, "0.500000");
    EXPECT_DOUBLE_EQ(Media().MediaVolume(), 0.5);

    ASSERT_EQ(Playerctl(QStringLiteral("stop")).exitCode, 0);
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(Playerctl(QStringLiteral("position 20")).exitCode, 0);
    EXPECT_EQ(Playerctl(QStringLiteral("play")).exitCode, 0);
    EXPECT_TRUE(ComesAndHolds(
        [&] { return window->MediaState() == kMediaPlaying && window->MediaPosition() >= 20000; }));
    EXPECT_EQ(Status(), "Playing");
    position = Position();
    EXPECT_GE(position, 20.0);
    EXPECT_LT(position, 20.0 + 1.5);
    // The volume stays the preview's across the new start.
    EXPECT_DOUBLE_EQ(Media().MediaVolume(), 0.5);
}

} // namespace
} // namespace zevo
