// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How long the GUI thread goes without running its event loop while workers are busy: the
// program as main() builds it, MainWindow shown (offscreen), 50 address resolutions and 20
// downloads running against the fake music service on loopback. A 1 ms timer on the GUI
// thread stamps every loop iteration it gets; the longest gap between two stamps is the
// figure. The anchor is the same timer over the same span with the workers idle, which shows
// what the loaded machine alone costs. Two more figures of the same kind: a search pressed
// while the service never answers (3 s watched), and a preview whose artist picture trickles
// in over about 2 s (its player opens at once).
//
//   bench_gui_gap [rounds]      (default 3)
// Prints a table, `RESULT <name> <value> <unit>` lines and `ROUNDS <name> <value>...` lines
// with the value of every round.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "files/song_download.h"
#include "files/song_file_names.h"
#include "gui/program.h"
#include "gui/qt_desktop.h"
#include "gui/search_edit.h"
#include "lookup/address_resolution.h"
#include "loop_stamps.h"
#include "player/preview_window.h"
#include "qt_jobs/gui_thread.h"
#include "rounds.h"
#include "service/fake_music_service.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"

namespace {

using zevo::bench::LoopStamps;
using zevo::bench::Median;
using zevo::bench::PrintRounds;

namespace fake = zevo::test;
using zevo::Text;

constexpr int kResolutions = 50;
constexpr int kDownloads = 20;
constexpr size_t kSongBytes = 4 * 1024 * 1024;
constexpr auto kScenarioLimit = std::chrono::seconds(120);

std::vector<fake::FakeSong> GapCatalogue()
{
    std::vector<fake::FakeSong> songs;
    std::string bytes(kSongBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + (i >> 11));
    for (int i = 0; i < kResolutions; ++i) {
        fake::FakeSong song;
        const std::string number = std::to_string(900000 + i);
        song.rid = "MUSIC_" + number;
        song.name = "Gap Song " + number;
        song.album = "Gap Album";
        song.albumId = "1";
        song.artist = "Gap Singer";
        song.artistId = "2";
        song.mp3Path = "gap/" + number + ".mp3";
        song.highQualityPath = "gap/" + number + "h.mp3";
        song.aacPath = "gap/" + number + ".aac";
        song.picturePath = "gap/" + number + ".jpg";
        // Only the songs that are downloaded need a body of some size.
        song.mp3Bytes = i < kDownloads ? bytes : std::string("mp3");
        song.aacBytes = "aac";
        song.pictureBytes = "jpg";
        songs.push_back(std::move(song));
    }
    return songs;
}

// A player that opens anything at once, so the preview's wait is its picture's alone.
class InstantPlayer : public zevo::MediaPlayer {
public:
    void MediaOpen(const Text& address, Opened opened) override
    {
        m_open = !address.empty();
        opened(m_open);
    }
    int MediaLength() override { return m_open ? 185 : 0; }
    bool MediaPlay(int) override { return m_open; }
    int MediaState() override { return m_open ? zevo::kMediaPlaying : zevo::kMediaNone; }
    void MediaPause() override {}
    void MediaStop() override {}
    void MediaClose() override { m_open = false; }
    int MediaPosition() override { return m_open ? 0 : -1; }
    double MediaVolume() override { return m_volume; }
    void SetMediaVolume(double volume) override { m_volume = volume; }

private:
    bool m_open = false;
    double m_volume = 1.0;
};

// The longest loop gap over `spanMs` from the moment `start` runs on the GUI thread.
double GapWhile(const std::function<void()>& start, int spanMs)
{
    LoopStamps stamps;
    stamps.Start();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, start);
    QTimer::singleShot(spanMs, &loop, &QEventLoop::quit);
    loop.exec();
    return stamps.Stop();
}

// A search service that never answers, and a picture host that sends one byte every 2 ms.
fake::ScriptedResponse AnswerSlowly(const fake::RecordedRequest& request)
{
    if (request.target.rfind("/picture", 0) == 0) {
        fake::ScriptedResponse trickle =
            fake::ScriptedResponse::Ok(std::string(1000, 'p'), "image/jpeg");
        trickle.trickleMs = 2;
        return trickle;
    }
    fake::ScriptedResponse silent;
    silent.neverAnswer = true;
    return silent;
}

// The longest gaps while a search waits on the silent service and while a preview's
// picture trickles, one figure per round each.
void MeasureWaits(zevo::Program& program, int rounds, std::vector<double>& searchGaps,
                  std::vector<double>& pictureGaps)
{
    fake::RawHttpServer slow(&AnswerSlowly);
    const std::string host = "127.0.0.1:" + std::to_string(slow.Port());
    const zevo::ServiceHosts hosts = program.Context().hosts;
    // A box the program shows meanwhile is closed as a user would.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &boxes, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        }
    });
    boxes.start(50);
    zevo::QtDesktop desktop;
    zevo::PreviewWindow preview(&program.Window(), program.Context(), desktop,
                                std::make_unique<InstantPlayer>());
    for (int round = 0; round < rounds; ++round) {
        program.Context().hosts = {host, host};
        searchGaps.push_back(GapWhile(
            [&program] {
                program.Window().SearchBox()->setText(QStringLiteral("silent"));
                program.Window().SearchButton()->click();
            },
            3000));
        program.Context().hosts = hosts;

        zevo::SongListStore& songs = program.Songs();
        songs.ClearRows();
        const int row = songs.AppendRow({});
        songs.SetCell(row, zevo::kColumnName, "Trickle");
        songs.SetCell(row, zevo::kColumnSinger, "Gap Singer");
        songs.SetCell(row, zevo::kColumnPicture,
                      "http://" + host + "/picture/" + std::to_string(round));
        songs.SetCell(row, zevo::kColumnAac, "http://" + host + "/a.aac");
        // Selected as a click selects it, after the list has shown the new row.
        pictureGaps.push_back(GapWhile(
            [&songs, &preview, row] {
                songs.SetSelectedRow(row);
                preview.PreviewSong();
            },
            3000));
        preview.StopPreview();
    }
}

Text StatusOf(zevo::SongListStore& songs, int row)
{
    return songs.GetCell(row, zevo::kColumnMp3OrStatus);
}

// Waits (off the GUI thread) until `done` holds; false on time-out.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::steady_clock::time_point limit)
{
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// A click on `row` followed by the routine `start`, as the view does it on the GUI thread;
// returns once the worker has taken the row (its status moved on from `before`).
// The jobs of the clicks; joined before the program goes.
zevo::JobThreads& ClickJobs()
{
    static zevo::JobThreads jobs;
    return jobs;
}

bool ClickRow(zevo::Program& program, int row, void (*start)(zevo::AppContext&, zevo::JobThreads&),
              const Text& before, std::chrono::steady_clock::time_point limit)
{
    zevo::PostToGuiThread([&program, row, start] {
        program.Songs().SetSelectedRow(row);
        start(program.Context(), ClickJobs());
    });
    return WaitFor([&] { return StatusOf(program.Songs(), row) != before; }, limit);
}

// 20 resolutions, then 20 downloads of those rows side by side with 30 further resolutions.
// Runs on a driver thread; false when something did not finish in time or failed.
bool RunScenario(zevo::Program& program)
{
    static const Text clickToResolve = zevo::Gbk("点击召唤地址");
    static const Text fetching = zevo::Gbk("歌曲获取中...");
    zevo::SongListStore& songs = program.Songs();
    const auto limit = std::chrono::steady_clock::now() + kScenarioLimit;
    auto resolved = [&songs](int row) {
        const Text status = StatusOf(songs, row);
        return status != clickToResolve && status != fetching;
    };

    for (int row = 0; row < kDownloads; ++row) {
        if (!ClickRow(program, row, zevo::StartAddressResolution, clickToResolve, limit))
            return false;
    }
    for (int row = 0; row < kDownloads; ++row) {
        if (!WaitFor([&] { return resolved(row); }, limit))
            return false;
    }
    for (int i = 0; i < kResolutions - kDownloads; ++i) {
        const int row = kDownloads + i;
        if (i < kDownloads && !ClickRow(program, i, zevo::StartDownload, StatusOf(songs, i), limit))
            return false;
        if (!ClickRow(program, row, zevo::StartAddressResolution, clickToResolve, limit))
            return false;
    }
    for (int row = 0; row < kResolutions; ++row) {
        const bool finished =
            row < kDownloads
                ? WaitFor([&] { return StatusOf(songs, row) != zevo::StatusDownloading(); }, limit)
                : WaitFor([&] { return resolved(row); }, limit);
        if (!finished)
            return false;
        if (row < kDownloads && StatusOf(songs, row) != zevo::StatusDownloaded())
            return false;
        if (row >= kDownloads && StatusOf(songs, row).find(".mp3") == Text::npos)
            return false;
    }
    return true;
}

// Fresh rows, one per song, and a fresh download folder for a round.
void PrepareRound(zevo::Program& program, const fake::FakeMusicService& service,
                  const std::string& folder)
{
    static const Text clickToResolve = zevo::Gbk("点击召唤地址");
    zevo::SongListStore& songs = program.Songs();
    program.Folder().Set(zevo::FilePath(folder));
    songs.ClearRows();
    for (const fake::FakeSong& song : service.Songs()) {
        if (song.rid.rfind("MUSIC_9", 0) != 0)
            continue;
        const int row = songs.AppendRow({});
        songs.SetCell(row, zevo::kColumnNumber, std::to_string(row + 1));
        songs.SetCell(row, zevo::kColumnName, song.name);
        songs.SetCell(row, zevo::kColumnSinger, song.artist);
        songs.SetCell(row, zevo::kColumnAlbum, song.album);
        songs.SetCell(row, zevo::kColumnRid, song.rid);
        songs.SetCell(row, zevo::kColumnMp3OrStatus, clickToResolve);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    fake::FakeMusicService service(GapCatalogue());
    zevo::Program program;
    program.Context().hosts = {service.Host(), service.Host()};
    program.Show();

    char folderPattern[] = "/tmp/zevo-gap-XXXXXX";
    const char* root = ::mkdtemp(folderPattern);
    if (!root)
        return 1;

    std::vector<double> busyGaps, busyCpu, idleGaps, busySeconds;
    bool allOk = true;
    for (int round = 0; round < rounds && allOk; ++round) {
        const std::string folder = std::string(root) + "/" + std::to_string(round);
        std::filesystem::create_directories(folder);
        PrepareRound(program, service, folder);

        LoopStamps stamps;
        std::atomic<bool> ok{false};
        QElapsedTimer elapsed;
        elapsed.start();
        stamps.Start();
        QEventLoop loop;
        std::thread driver([&] {
            ok = RunScenario(program);
            zevo::PostToGuiThread([&loop] { loop.quit(); });
        });
        loop.exec();
        driver.join();
        const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
        busyGaps.push_back(stamps.Stop());
        busyCpu.push_back(stamps.LongestCpuMs());
        busySeconds.push_back(seconds);
        if (!ok) {
            std::fprintf(stderr, "round %d: the workers did not all finish well\n", round);
            allOk = false;
            break;
        }

        // The anchor: the same loop over the same span, nothing running.
        stamps.Start();
        QEventLoop idle;
        QTimer::singleShot(static_cast<int>(seconds * 1000), &idle, &QEventLoop::quit);
        idle.exec();
        idleGaps.push_back(stamps.Stop());
    }
    std::filesystem::remove_all(root);
    if (!allOk)
        std::_Exit(1);
    std::vector<double> searchGaps, pictureGaps;
    MeasureWaits(program, rounds, searchGaps, pictureGaps);

    std::printf("%-28s %10s %10s\n", "longest GUI loop gap", "median ms", "max ms");
    std::printf("%-28s %10.1f %10.1f\n", "50 resolutions + 20 downloads", Median(busyGaps),
                *std::max_element(busyGaps.begin(), busyGaps.end()));
    std::printf("%-28s %10.1f %10.1f\n", "  of it GUI thread cpu", Median(busyCpu),
                *std::max_element(busyCpu.begin(), busyCpu.end()));
    std::printf("%-28s %10.1f %10.1f\n", "search on a silent service", Median(searchGaps),
                *std::max_element(searchGaps.begin(), searchGaps.end()));
    std::printf("%-28s %10.1f %10.1f\n", "preview picture trickling", Median(pictureGaps),
                *std::max_element(pictureGaps.begin(), pictureGaps.end()));
    std::printf("%-28s %10.1f %10.1f\n", "idle (anchor)", Median(idleGaps),
                *std::max_element(idleGaps.begin(), idleGaps.end()));
    std::printf("scenario took %.2f s (median of %d rounds)\n", Median(busySeconds), rounds);
    PrintRounds("gui_gap_ms", busyGaps);
    PrintRounds("gui_gap_idle_ms", idleGaps);
    PrintRounds("gui_gap_cpu_ms", busyCpu);
    PrintRounds("gui_gap_search_ms", searchGaps);
    PrintRounds("gui_gap_picture_ms", pictureGaps);
    std::printf("RESULT gui_gap_ms %.2f ms\n", Median(busyGaps));
    std::printf("RESULT gui_gap_max_ms %.2f ms\n",
                *std::max_element(busyGaps.begin(), busyGaps.end()));
    std::printf("RESULT gui_gap_idle_ms %.2f ms\n", Median(idleGaps));
    std::fflush(stdout);
    // Workers are not joined by the program either; end without tearing anything down.
    std::_Exit(0);
}
