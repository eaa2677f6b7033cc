// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole program under load, offscreen: 50 resolutions and 20 downloads started from
// the list's gestures and menu on the same and on different rows while three searches
// replace the list, then a second round of resolutions and doubled downloads on the final
// list. The GUI thread must keep turning its event loop (the longest pause is measured with
// a timer probe and printed; the assertion is only a generous bound, the real goal is
// reported by a benchmark), and the rows and files must end consistent.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "fault_fixture.h"
#include "gui/program.h"
#include "gui/search_edit.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "qt_text/qt_text.h"
#include "service/fake_music_service.h"
#include "support/event_wait.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

const char* const kKeywords[] = {"alpha", "beta", "gamma"};
constexpr int kSongsPerKeyword = 20;
constexpr long long kGapBoundMs = 500;

// Twenty songs per keyword, each with its own mp3 bytes; the keyword is in the name and
// the singer of its songs only.
std::vector<FakeSong> LoadCatalogue()
{
    std::vector<FakeSong> songs;
    int id = 1000;
    for (const char* keyword : kKeywords) {
        for (int i = 0; i < kSongsPerKeyword; ++i, ++id) {
            FakeSong song;
            const std::string n = std::to_string(id);
            song.rid = "MUSIC_" + n;
            song.name = std::string(keyword) + " song " + std::to_string(i);
            song.album = "Album " + n;
            song.albumId = n;
            song.artist = std::string(keyword) + " singer " + std::to_string(i % 7);
            song.artistId = n;
            song.mp3Path = "n1/" + n + ".mp3";
            song.highQualityPath = "n2/" + n + "-320.mp3";
            song.aacPath = "a1/" + n + ".aac";
            song.picturePath = "star/" + n + ".jpg";
            song.mp3Bytes =
                PatternBytes(60000 + static_cast<size_t>(i) * 1500, static_cast<unsigned>(id));
            song.aacBytes = "aac";
            song.pictureBytes = "jpg";
            songs.push_back(song);
        }
    }
    return songs;
}

// Runs queued steps one per tick of the event loop, never one inside another (a search
// lets events through while it waits, which would otherwise start the next step early).
// A waiting step holds the queue until its condition holds or its time is up.
class StepRunner {
public:
    StepRunner()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { RunNext(); });
    }
    void Add(std::function<void()> step) { m_steps.push_back({std::move(step), {}, 0}); }
    void AddWait(std::function<bool()> done, int timeoutMs)
    {
        m_steps.push_back({{}, std::move(done), timeoutMs});
    }
    // Holds the queue for `ms`; not counted as a wait that timed out.
    void AddPause(int ms)
    {
        m_steps.push_back({{}, [] { return false; }, -ms});
    }
    void Start() { m_timer.start(); }
    bool Done() const { return m_steps.empty() && !m_busy; }
    int TimedOutWaits() const { return m_timedOut; }
    // The longest single step: a burst of gestures or a search, all on the GUI thread.
    qint64 LongestStepMs() const { return m_longestStepMs; }

private:
    struct Step {
        std::function<void()> action;
        std::function<bool()> done;
        int timeoutMs; // negative for a pause
    };

    void RunNext()
    {
        if (m_busy || m_steps.empty())
            return;
        Step& step = m_steps.front();
        if (step.done) {
            if (!m_waiting.isValid())
                m_waiting.start();
            const bool expired = m_waiting.elapsed() >= std::abs(step.timeoutMs);
            if (!step.done() && !expired)
                return;
            if (expired && step.timeoutMs > 0)
                ++m_timedOut;
            m_waiting.invalidate();
            m_steps.pop_front();
            return;
        }
        m_busy = true;
        std::function<void()> action = std::move(step.action);
        m_steps.pop_front();
        QElapsedTimer clock;
        clock.start();
        action();
        m_longestStepMs = std::max(m_longestStepMs, clock.elapsed());
        m_busy = false;
    }

    QTimer m_timer;
    QElapsedTimer m_waiting;
    std::deque<Step> m_steps;
    bool m_busy = false;
    int m_timedOut = 0;
    qint64 m_longestStepMs = 0;
};

// The longest time between two turns of the GUI thread's event loop.
class GapProbe {
public:
    GapProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_maxGapMs = std::max(m_maxGapMs, m_clock.restart());
            ++m_turns;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 MaxGapMs() const { return m_maxGapMs; }
    long Turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_maxGapMs = 0;
    long m_turns = 0;
};

// Closes every message box as soon as it shows, as a user clicking OK would.
class BoxCloser {
public:
    BoxCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                // Marked on the box itself: a later box may reuse a closed one's address.
                if (box && box->isVisible() && !box->property("zevoClosing").toBool()) {
                    box->setProperty("zevoClosing", true);
                    ++m_texts[box->text().toStdString()];
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start();
    }
    const std::map<std::string, int>& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::map<std::string, int> m_texts;
};

class GuiLoadTest : public FaultTest {
protected:
    GuiLoadTest() : m_service(LoadCatalogue())
    {
        m_program.Context().hosts = ServiceHosts{m_service.Host(), m_service.Host()};
        m_program.Folder().Set(FilePath(m_saveDir));
        // Resolutions wait a little for their document, so that they are still in flight
        // when the next search replaces the list.
        m_service.SetSongInfoHook(
            [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        m_program.Show();
        QApplication::processEvents();
    }
    ~GuiLoadTest() override
    {
        // Workers hold the program's context and talk to the service.
        RunEventsUntil([this] { return m_program.System().LiveWorkers() == 0; }, 20000);
    }

    SongListView* View() { return m_program.Window().SongView(); }

    void Search(const char* keyword)
    {
        m_program.Window().SearchBox()->setText(QString::fromUtf8(keyword));
        m_program.Window().SearchButton()->click();
    }

    // A search as a step, and a wait until its answer has filled the list: the request
    // waits on a worker, and the steps that follow act on the rows it brings.
    void AddSearch(StepRunner& steps, const char* keyword)
    {
        steps.Add([this, keyword] { Search(keyword); });
        steps.AddWait([this] { return !m_program.Search().Waiting(); }, 5000);
    }

    // A left click on the row, as the user gives it.
    void ClickRow(int row)
    {
        View()->SongModel()->SyncWithStore();
        const QModelIndex index = View()->model()->index(row, ShownColumn(kColumnName));
        View()->scrollTo(index);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                          View()->visualRect(index).center());
    }

    void DownloadRow(int row)
    {
        View()->SongModel()->SyncWithStore();
        View()->selectRow(row);
        for (QAction* action : m_program.Window().SongMenu()->actions()) {
            if (action->text() == QString::fromUtf8("下载歌曲"))
                action->trigger();
        }
    }

    std::vector<FakeSong> SongsOf(const std::string& keyword) const
    {
        std::vector<FakeSong> songs;
        for (const FakeSong& song : m_service.Songs())
            if (song.name.rfind(keyword, 0) == 0)
                songs.push_back(song);
        return songs;
    }

    FakeMusicService m_service;
    Program m_program;
};

TEST_F(GuiLoadTest, StaysResponsiveAndConsistentUnderConcurrentWork)
{
    GapProbe probe;
    BoxCloser closer;
    StepRunner steps;
    SongListStore& store = m_program.Songs();

    // Round one: 50 resolutions and 20 downloads on the same and on different rows while
    // the list is replaced three times. Each burst starts its workers from one turn of the
    // loop, and the next search follows while they are still at work.
    int resolutions = 0;
    int downloads = 0;
    const auto resolveBurst = [this, &resolutions] {
        for (int i = 0; i < 25; ++i, ++resolutions)
            ClickRow((i * 7) % 12); // twelve rows, most of them clicked two or three times
    };
    const auto downloadBurst = [this, &downloads] {
        for (int i = 0; i < 10; ++i, ++downloads)
            DownloadRow(i % 6 + (i / 6) * 3); // rows 0 to 5, then 3 to 6 again
    };
    AddSearch(steps, "alpha");
    steps.Add(resolveBurst);
    steps.AddPause(60); // most rows hold their address now, so the downloads have work
    steps.Add(downloadBurst);
    AddSearch(steps, "beta");
    steps.Add([&] {
        resolveBurst();
        downloadBurst();
    });
    AddSearch(steps, "gamma");
    AddSearch(steps, "beta");

    QElapsedTimer clock;
    clock.start();
    steps.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return steps.Done(); }, 20000));
    const qint64 startedMs = clock.elapsed();
    ASSERT_TRUE(RunEventsUntil([this] { return m_program.System().LiveWorkers() == 0; }, 30000))
        << m_program.System().LiveWorkers() << " workers still running";
    const qint64 roundOneMs = clock.elapsed();
    EXPECT_EQ(resolutions, 50);
    EXPECT_EQ(downloads, 20);

    // The list is the last search's, untouched by any worker of an earlier list.
    const std::vector<FakeSong> beta = SongsOf("beta");
    const Text initial = Gbk("点击召唤地址");
    ASSERT_EQ(store.RowCount(), static_cast<int>(beta.size()));
    for (int row = 0; row < store.RowCount(); ++row) {
        const FakeSong& song = beta[static_cast<size_t>(row)];
        const SongListStore::Row expected{
            std::to_string(row + 1), song.name, song.artist, song.album, song.rid, initial, "", ""};
        EXPECT_TRUE(store.Snapshot()[static_cast<size_t>(row)] == expected)
            << "row " << row << " holds a stale or foreign cell";
    }
    // Whatever round one stored in SaveFolder is a whole song under one of its two names.
    std::map<std::string, std::string> served;
    for (const FakeSong& song : m_service.Songs()) {
        served[song.artist + " - " + song.name + ".mp3"] = song.mp3Bytes;
        served[song.rid + ".mp3"] = song.mp3Bytes;
    }
    const FileContents roundOneFiles = ReadTree(m_saveDir);
    for (const auto& [name, bytes] : roundOneFiles) {
        ASSERT_TRUE(served.count(name)) << "stray file " << name;
        EXPECT_TRUE(bytes == served[name]) << name << " does not hold the served bytes";
    }

    // Round two on the final list, into a fresh folder: ten rows resolved twice each, then
    // downloaded twice each, at once.
    const std::string secondDir = m_root + "/second";
    std::filesystem::create_directory(secondDir);
    m_program.Folder().Set(FilePath(secondDir));
    clock.restart();
    // A worker reads the selection when it starts, so the next row is selected only once
    // this row's first worker has shown its status; the second click on the same row
    // follows the first at once.
    for (int row = 0; row < 10; ++row) {
        steps.Add([this, row] {
            ClickRow(row);
            ClickRow(row);
        });
        steps.AddWait(
            [&store, row] { return store.GetCell(row, kColumnMp3OrStatus) != Gbk("点击召唤地址"); },
            5000);
    }
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            if (!steps.Done() || m_program.System().LiveWorkers() != 0)
                return false;
            for (int row = 0; row < 10; ++row)
                if (store.GetCell(row, kColumnMp3OrStatus).find(".mp3") == Text::npos)
                    return false;
            return true;
        },
        20000))
        << "resolutions did not complete";
    const qint64 resolveMs = clock.elapsed();
    clock.restart();
    for (int row = 0; row < 10; ++row) {
        steps.Add([this, row] {
            DownloadRow(row);
            DownloadRow(row);
        });
        steps.AddWait(
            [&store, row] {
                return store.GetCell(row, kColumnMp3OrStatus).find(".mp3") == Text::npos;
            },
            5000);
    }
    ASSERT_TRUE(RunEventsUntil(
        [&] { return steps.Done() && m_program.System().LiveWorkers() == 0; }, 30000))
        << m_program.System().LiveWorkers() << " workers still running";
    const qint64 downloadMs = clock.elapsed();
    EXPECT_EQ(steps.TimedOutWaits(), 0);

    std::map<std::string, int> statuses;
    for (int row = 0; row < 10; ++row) {
        const FakeSong& song = beta[static_cast<size_t>(row)];
        const Text status = store.GetCell(row, kColumnMp3OrStatus);
        ++statuses[GbkToUtf8(status)];
        bool songExists = false;
        bool ridExists = false;
        const std::string songBytes =
            ReadFileBytes(secondDir + "/" + song.artist + " - " + song.name + ".mp3", &songExists);
        const std::string ridBytes = ReadFileBytes(secondDir + "/" + song.rid + ".mp3", &ridExists);
        if (status == Gbk("下载成功")) {
            EXPECT_TRUE(songExists && songBytes == song.mp3Bytes) << "row " << row;
        } else {
            EXPECT_EQ(status, Gbk("需手动定位修改歌名！")) << "row " << row;
        }
        EXPECT_TRUE((songExists && songBytes == song.mp3Bytes)
                    || (ridExists && ridBytes == song.mp3Bytes))
            << "row " << row << ": the song is nowhere";
        if (ridExists) {
            EXPECT_EQ(status, Gbk("需手动定位修改歌名！")) << "stray rid file for row " << row;
        }
    }
    std::set<std::string> rowFiles;
    for (int row = 0; row < 10; ++row) {
        const FakeSong& song = beta[static_cast<size_t>(row)];
        rowFiles.insert(song.artist + " - " + song.name + ".mp3");
        rowFiles.insert(song.rid + ".mp3");
    }
    for (const auto& [name, bytes] : ReadTree(secondDir))
        EXPECT_TRUE(rowFiles.count(name)) << "stray file " << name;

    // The model shows exactly what the store holds.
    View()->SongModel()->SyncWithStore();
    ASSERT_EQ(View()->model()->rowCount(), store.RowCount());
    for (int row = 0; row < store.RowCount(); ++row)
        for (int column = 0; column < kShownColumns; ++column)
            EXPECT_EQ(View()->model()->index(row, column).data().toString(),
                      ToQString(store.GetCell(row, StoreColumn(column))));

    int boxes = 0;
    for (const auto& [text, count] : closer.Texts())
        boxes += count;
    std::printf("[ load     ] max GUI gap %lld ms over %ld loop turns (bound %lld ms); longest "
                "single step (a search or a burst of 35 gestures) %lld ms\n",
                static_cast<long long>(probe.MaxGapMs()), probe.Turns(), kGapBoundMs,
                static_cast<long long>(steps.LongestStepMs()));
    std::printf("[ load     ] round one: %d resolutions, %d downloads, 4 searches; steps done in "
                "%lld ms, all workers ended after %lld ms; %zu files kept\n",
                resolutions, downloads, static_cast<long long>(startedMs),
                static_cast<long long>(roundOneMs), roundOneFiles.size());
    std::printf(
        "[ load     ] round two: 20 resolutions in %lld ms, 20 downloads in %lld ms (10 rows, "
        "each twice at once)\n",
        static_cast<long long>(resolveMs), static_cast<long long>(downloadMs));
    for (const auto& [status, count] : statuses)
        std::printf("[ load     ] round two rows \"%s\": %d\n", status.c_str(), count);
    for (const auto& [text, count] : closer.Texts())
        std::printf("[ load     ] message \"%s\": %d\n", text.c_str(), count);
    std::printf("[ load     ] %d message boxes closed\n", boxes);
    EXPECT_LT(probe.MaxGapMs(), kGapBoundMs);
}

} // namespace
} // namespace zevo::test
