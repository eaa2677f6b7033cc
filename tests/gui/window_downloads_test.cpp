// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's downloads: what each one ended with reaches its row, the listeners of ended
// downloads, the count that the question before closing names and, last, its message box;
// and through the assembled program, the desktop's notification.

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "fake_notification_service.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "gui/program.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "gui/window_downloads.h"
#include "support/fake_system.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo::test {
namespace {

// Message boxes that note how many downloads still counted when each one showed.
class CountingBoxes : public Messages {
public:
    void MessageBox(const Text& text, MessageIcon) override
    {
        std::lock_guard lock(m_mutex);
        texts.push_back(text);
        runningAtBox.push_back(downloads ? downloads->Running() : -1);
    }

    const WindowDownloads* downloads = nullptr;
    std::vector<Text> texts;
    std::vector<int> runningAtBox;

private:
    std::mutex m_mutex;
};

// A download the test lets go when it is ready.
class HeldTransfer {
public:
    DownloadOutcome Run(int fd)
    {
        std::unique_lock lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        const std::string body = "song bytes";
        const bool written =
            ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
        return DownloadOutcome{written, written, 200, static_cast<long long>(body.size())};
    }
    void WaitUntilStarted()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_released = false;
};

class WindowDownloadsTest : public ::testing::Test {
protected:
    WindowDownloadsTest()
    {
        folder.Set(FilePath(scratch.Path()));
        context.writeTags = false;
        boxes.downloads = &downloads;
        system.downloadToFile = [this](const Text&, int fd, const DownloadProgress&) {
            return transfer.Run(fd);
        };
        QObject::connect(&downloads, &WindowDownloads::ended, &downloads,
                         [this](const SongDownloadResult& result) { ended.push_back(result); });
        const int row = songs.AppendRow({});
        songs.SetCell(row, kColumnName, Gbk("晴天"));
        songs.SetCell(row, kColumnSinger, Gbk("周杰伦"));
        songs.SetCell(row, kColumnRid, "MUSIC_1");
        songs.SetCell(row, kColumnMp3OrStatus, "http://files.test/1.mp3");
        songs.SetSelectedRow(row);
    }

    // Waits for the workers, then lets the GUI thread take what they posted.
    void Finish()
    {
        system.JoinThreads();
        QCoreApplication::processEvents();
    }

    ScratchFolder scratch{"zevo-window-downloads-"};
    FakeSystem system;
    CountingBoxes boxes;
    SongListStore songs;
    SaveFolder folder{FindSettingsLocation(system)};
    AppContext context{system, boxes, songs, folder, {}, {}, {}};
    WindowDownloads downloads{context};
    HeldTransfer transfer;
    std::vector<SongDownloadResult> ended;
};

TEST_F(WindowDownloadsTest, AnEndedDownloadReachesTheRowTheListenersAndTheCount)
{
    downloads.Start();
    transfer.WaitUntilStarted();
    EXPECT_EQ(downloads.Running(), 1);
    transfer.Release();
    Finish();

    EXPECT_EQ(downloads.Running(), 0);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].outcome, SongDownloadOutcome::Downloaded);
    EXPECT_EQ(ended[0].songName, Gbk("晴天"));
    EXPECT_EQ(ended[0].singer, Gbk("周杰伦"));
    EXPECT_EQ(ended[0].storedFile.Native(), scratch.Path() + "/周杰伦 - 晴天.mp3");
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), StatusDownloaded());
    EXPECT_TRUE(boxes.texts.empty());
}

// A download whose connection broke for good: the row reads "下载失败" and names the cause
// in its tooltip; the listeners hear of it too.
TEST_F(WindowDownloadsTest, AFailedDownloadsCauseReachesTheRowsTooltip)
{
    system.downloadToFile = [](const Text&, int, const DownloadProgress&) {
        DownloadOutcome outcome;
        outcome.written = true;
        outcome.status = 200;
        outcome.cause = DownloadBreak::Reset;
        outcome.bytes = 10LL << 20;
        outcome.total = 20LL << 20;
        outcome.reconnects = 6;
        return outcome;
    };
    SongListModel model(songs);
    downloads.Start();
    Finish();

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].outcome, SongDownloadOutcome::Failed);
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), StatusDownloadFailed());
    EXPECT_EQ(model.index(0, ShownColumn(kColumnMp3OrStatus)).data(Qt::ToolTipRole).toString(),
              QStringLiteral("connection reset at 10.0 of 20.0 MB after 6 reconnects"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/周杰伦 - 晴天.mp3"));
}

// A download that finds its song there shows a box and waits on it; by then it no longer
// counts, so the question before closing never names a download that only shows a box.
TEST_F(WindowDownloadsTest, ADownloadOfNothingStopsCountingBeforeItsBox)
{
    WriteFileBytes(scratch.Path() + "/周杰伦 - 晴天.mp3", "there");
    downloads.Start();
    Finish();

    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Gbk("别贪心，已经下载过了"));
    EXPECT_EQ(boxes.runningAtBox, std::vector<int>{0});
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].outcome, SongDownloadOutcome::AlreadyThere);
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), "http://files.test/1.mp3");
}

// A search that replaces the list while a download runs: the download's row is gone, but what
// it ended with still reaches whoever listens.
TEST_F(WindowDownloadsTest, ADownloadWhoseRowANewSearchReplacedStillEnds)
{
    downloads.Start();
    transfer.WaitUntilStarted();
    songs.ClearRows();
    const int row = songs.AppendRow({});
    songs.SetCell(row, kColumnName, Gbk("七里香"));
    songs.SetCell(row, kColumnMp3OrStatus, Gbk("点击召唤地址"));
    transfer.Release();
    Finish();

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].outcome, SongDownloadOutcome::Downloaded);
    EXPECT_EQ(ended[0].songName, Gbk("晴天"));
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Gbk("点击召唤地址"));
    EXPECT_EQ(downloads.Running(), 0);
}

// The assembled program, its window in the background: "下载歌曲" on a row that a new search
// replaces before the song has come is still announced once the song is stored.
TEST(ProgramDownloadTest, ASongStoredAfterANewSearchIsStillAnnounced)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    FakeNotificationService service;
    ASSERT_TRUE(service.Start());
    RawHttpServer server([](const RecordedRequest&) {
        ScriptedResponse song = ScriptedResponse::Ok("song bytes", "audio/mpeg");
        song.delayMs = 500;
        return song;
    });
    ScratchFolder scratch("zevo-program-download-");
    Program program;
    program.Folder().Set(FilePath(scratch.Path()));
    program.Context().writeTags = false;
    SongListStore& songs = program.Songs();
    const int row = songs.AppendRow({});
    songs.SetCell(row, kColumnName, Gbk("晴天"));
    songs.SetCell(row, kColumnSinger, Gbk("周杰伦"));
    songs.SetCell(row, kColumnRid, "MUSIC_1");
    songs.SetCell(row, kColumnMp3OrStatus, server.Url("/1.mp3"));
    // The row selected in the list, as a click selects it.
    QCoreApplication::processEvents();
    program.Window().SongView()->selectRow(row);
    ASSERT_EQ(songs.SelectedRow(), row);

    QAction* download = nullptr;
    for (QAction* action : program.Window().SongMenu()->actions())
        if (action->text() == QString::fromUtf8("下载歌曲"))
            download = action;
    ASSERT_NE(download, nullptr);
    download->trigger();
    // The download has read its row and asks for the song: now the search comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 5000));
    songs.ClearRows();
    songs.SetCell(songs.AppendRow({}), kColumnName, Gbk("七里香"));

    const std::string stored = scratch.Path() + "/周杰伦 - 晴天.mp3";
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(stored); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.shown.empty(); }, 5000))
        << "no notification of the stored song";
    EXPECT_EQ(service.shown[0].summary, "下载成功");
    EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天");
}

} // namespace
} // namespace zevo::test
