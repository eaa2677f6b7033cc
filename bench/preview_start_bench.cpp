// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How long the preview takes from "试听歌曲" to sound, for a whole-song preview of 4 MB (what
// the service serves) over lines of 2, 10 and 100 Mbit/s (a paced server on loopback): the
// player reads the song whole through the program's own transfer, then plays it from memory
// and learns its length there. The anchor is the same song streamed by the media framework's
// own HTTP source, its length learnt by playing muted (the player as it was before).
//
//   bench_preview_start [rounds]      (default 3)
// Prints a table, `RESULT <name> <value> <unit>` lines and `ROUNDS <name> <value>...` lines.

#include <QApplication>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "player/media_open_wait.h"
#include "player/media_player_reader.h"
#include "player/qt_media_player.h"
#include "preview_song.h"
#include "rounds.h"
#include "support/event_wait.h"
#include "support/raw_http_server.h"

namespace {

using zevo::bench::Median;
using zevo::bench::PreviewSong;
using zevo::bench::PrintRounds;
using zevo::test::RunEventsUntil;

// The preview's start as the window makes it: open, length, play; ms until the sound moves.
double OursMs(const std::string& url)
{
    zevo::QtMediaPlayer player(zevo::MakeHttpMediaReader());
    QElapsedTimer clock;
    clock.start();
    if (!zevo::test::OpenAndWait(player, url) || player.MediaLength() <= 0 || !player.MediaPlay(-1))
        return -1;
    if (!RunEventsUntil([&] { return player.MediaPosition() > 0; }, 60000))
        return -1;
    return static_cast<double>(clock.elapsed());
}

// The former start: the framework streams the address, plays muted until it tells the
// length, stops, and plays.
double StreamedMs(const std::string& url)
{
    QAudioOutput output;
    QMediaPlayer player;
    player.setAudioOutput(&output);
    QElapsedTimer clock;
    clock.start();
    player.setSource(QUrl(QString::fromStdString(url)));
    const auto loaded = [&] {
        const auto status = player.mediaStatus();
        return (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
               && player.hasAudio();
    };
    if (!RunEventsUntil(loaded, 60000)) {
        std::fprintf(stderr, "streamed: not loaded (status %d)\n", int(player.mediaStatus()));
        return -1;
    }
    if (player.duration() <= 0) {
        output.setMuted(true);
        player.play();
        if (!RunEventsUntil([&] { return player.duration() > 0; }, 60000)) {
            std::fprintf(stderr, "streamed: no length (status %d, error %s)\n",
                         int(player.mediaStatus()), qPrintable(player.errorString()));
            return -1;
        }
        output.setMuted(false);
        player.stop();
    }
    player.play();
    if (!RunEventsUntil([&] { return player.position() > 0; }, 15000)) {
        std::fprintf(stderr, "streamed: no sound (status %d, state %d, error %s)\n",
                     int(player.mediaStatus()), int(player.playbackState()),
                     qPrintable(player.errorString()));
        return -1;
    }
    return static_cast<double>(clock.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    // Silent, over GStreamer where Qt has it, with its libcurl HTTP source as the program ranks it.
    ::setenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,curlhttpsrc:MAX", 0);
    ::setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string song = PreviewSong();

    std::printf("%-10s %12s %12s\n", "line", "zevo ms", "streamed ms");
    for (const int megabits : {2, 10, 100}) {
        // Ranges served too, for the media framework's own source.
        zevo::test::RawHttpServer server(
            [&song, megabits](const zevo::test::RecordedRequest& request) {
                auto answer = zevo::test::ScriptedResponse::ServeFile(request, song, "audio/aac");
                answer.bitsPerSecond = megabits * 1e6;
                return answer;
            });
        const std::string url = server.Url("/song.aac");
        std::vector<double> ours;
        std::vector<double> streamed;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(OursMs(url));
            streamed.push_back(StreamedMs(url));
        }
        // A round that never sounded (-1) has no time to count.
        std::vector<double> sounded;
        std::copy_if(streamed.begin(), streamed.end(), std::back_inserter(sounded),
                     [](double ms) { return ms >= 0; });
        std::printf("%3d Mbit/s %12.0f %12.0f\n", megabits, Median(ours), Median(sounded));
        const std::string name = "preview_start_" + std::to_string(megabits) + "mbit_ms";
        std::printf("RESULT %s %.1f ms\n", name.c_str(), Median(ours));
        std::printf("RESULT %s_streamed %.1f ms\n", name.c_str(), Median(sounded));
        PrintRounds(name.c_str(), ours);
        PrintRounds((name + "_streamed").c_str(), streamed);
    }
    return 0;
}
