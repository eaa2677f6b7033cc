// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The longest gap in the GUI thread's event loop during the first preview of a run, on a
// fresh cache folder (XDG_CACHE_HOME empty, so GStreamer builds its plugin registry anew):
// from "试听歌曲" until the song plays. Each round is a process of its own with a cache
// folder of its own. The anchor is the same first preview with the media framework started
// by the first player on the GUI thread, as before the framework was prepared on a worker.
//
//   bench_first_preview [rounds]      (default 3)
// Prints a table, `RESULT <name> <value> <unit>` lines and `ROUNDS <name> <value>...` lines.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "gui/deferred_media_player.h"
#include "gui/qt_desktop.h"
#include "loop_stamps.h"
#include "player/media_player_module.h"
#include "player/preview_window.h"
#include "preview_song.h"
#include "qt_jobs/gui_thread.h"
#include "rounds.h"
#include "support/event_wait.h"
#include "support/fake_system.h"
#include "support/raw_http_server.h"

namespace {

using zevo::bench::LoopStamps;
using zevo::bench::Median;
using zevo::bench::PreviewSong;
using zevo::bench::PrintRounds;

// One first preview (a 4 MB song served at loopback speed) in this process; the longest loop gap in ms, or -1 when it never played.
double FirstPreviewGapMs(bool prepareOnWorker)
{
    const QStringList folders{QStringLiteral(ZEVO_BENCH_MODULE_DIR)};
    zevo::test::RawHttpServer server([song = PreviewSong()](const zevo::test::RecordedRequest& r) {
        return zevo::test::ScriptedResponse::ServeFile(r, song, "audio/aac");
    });
    zevo::test::FakeSystem system;
    zevo::QtDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder saveFolder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};
    zevo::DeferredMediaPlayer::Preparation prepare;
    if (prepareOnWorker) {
        prepare = [folders](std::function<void()> ready) {
            std::thread([folders, ready = std::move(ready)] {
                zevo::PrepareModuleMediaFramework(folders);
                zevo::PostToGuiThread(ready);
            }).detach();
        };
    }
    QWidget owner;
    owner.show();
    auto* preview = new zevo::PreviewWindow(
        &owner, context, desktop,
        std::make_unique<zevo::DeferredMediaPlayer>(
            [folders] { return zevo::CreateModuleMediaPlayer(folders); }, prepare));
    desktop.RegisterWindow(zevo::ProgramWindow::Preview, preview);
    const int row = songs.AppendRow({});
    songs.SetCell(row, zevo::kColumnAac, server.Url("/song.aac"));
    songs.SetSelectedRow(row);
    zevo::test::RunEventsUntil([] { return false; }, 200);

    LoopStamps stamps;
    stamps.Start();
    preview->PreviewSong();
    const bool played = zevo::test::RunEventsUntil(
        [preview] { return preview->MediaState() == zevo::kMediaPlaying; }, 60000);
    const double gap = stamps.Stop();
    preview->StopPreview();
    return played ? gap : -1;
}

// Runs one round in a child process with an empty cache folder of its own.
double RoundMs(const char* self, const char* mode)
{
    QTemporaryDir cache;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("round"), QLatin1String(mode)});
    if (!child.waitForFinished(120000))
        return -1;
    return std::atof(child.readAllStandardOutput().constData());
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,curlhttpsrc:MAX", 0);
    if (argc == 3 && std::string(argv[1]) == "round") {
        QApplication app(argc, argv);
        std::printf("%.1f\n", FirstPreviewGapMs(std::string(argv[2]) == "worker"));
        return 0;
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> ours;
    std::vector<double> anchor;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(RoundMs(argv[0], "worker"));
        anchor.push_back(RoundMs(argv[0], "gui"));
    }
    std::printf("%-28s %12s %12s\n", "first preview, fresh cache", "zevo ms", "on GUI ms");
    std::printf("%-28s %12.0f %12.0f\n", "longest loop gap", Median(ours), Median(anchor));
    std::printf("RESULT first_preview_gap_ms %.1f ms\n", Median(ours));
    std::printf("RESULT first_preview_gap_ms_on_gui %.1f ms\n", Median(anchor));
    PrintRounds("first_preview_gap_ms", ours);
    PrintRounds("first_preview_gap_ms_on_gui", anchor);
    return 0;
}
