// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a download does with the files around it: names taken by symlinks and leftovers,
// the lock on its partial file and the clean-up of stale ones, the cap on a song's size,
// encoded bodies, file systems that can neither rename without replacing nor link, and
// the result value it hands to whoever presents it.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "core/partial_file.h"
#include "core/song_lock.h"
#include "files/song_download.h"
#include "song_files_fixture.h"
#include "support/raw_http_server.h"
#include "support/under_shim.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

const std::string kSong = BinaryPatternBytes(200000, 5);

ScriptedResponse ServeSong(const RecordedRequest& request)
{
    ScriptedResponse response = ScriptedResponse::Ok(kSong, "audio/mpeg");
    if (request.target == "/endless.mp3") {
        response.addContentLength = false;
        response.endlessBody = true;
    } else if (request.target == "/gzip.mp3") {
        response.head += "\r\nContent-Encoding: gzip";
    } else if (request.target == "/slow.mp3") {
        response.delayMs = 800;
    }
    return response;
}

class SongDownloadFilesTest : public SongFilesTest {
protected:
    // A resolved row of 周杰伦 - 晴天 with rid MUSIC_42, selected.
    int AddResolvedRow(const std::string& path = "/song.mp3", const Text& name = Gbk("晴天"))
    {
        return AddSelectedRow(name, Gbk("周杰伦"), "MUSIC_42", m_server.Url(path));
    }
    std::string SongFile() const { return SongPath("周杰伦", "晴天"); }
    std::string Saved(const std::string& name) const { return m_saveDir + "/" + name; }

    // How often `path` was asked for.
    int Requests(const std::string& path) const
    {
        int count = 0;
        for (const RecordedRequest& request : m_server.Requests())
            count += request.target == path;
        return count;
    }

    RawHttpServer m_server{&ServeSong};
    const Text m_downloaded = Gbk("下载成功");
    const Text m_renameByHand = Gbk("需手动定位修改歌名！");
    const Text m_failed = Gbk("下载失败");
};

// The routine hands back what happened; it writes "歌曲下载中..." and the progress, and
// the final status is the presenter's (DownloadSong writes it into the row).
TEST_F(SongDownloadFilesTest, DownloadSongRowReturnsWhatHappened)
{
    const Text longName(300, 'n');
    struct Case {
        const char* what;
        Text name;
        std::string path;
        bool songFileThere;
        SongDownloadOutcome outcome;
        std::string stored; // below SaveFolder; empty: none
        Text message;
        std::vector<Text> statusWrites;
    };
    const Case cases[] = {
        {"downloaded",
         Gbk("晴天"),
         "/song.mp3",
         false,
         SongDownloadOutcome::Downloaded,
         "周杰伦 - 晴天.mp3",
         "",
         {Gbk("歌曲下载中...")}},
        {"already there",
         Gbk("晴天"),
         "/song.mp3",
         true,
         SongDownloadOutcome::AlreadyThere,
         "周杰伦 - 晴天.mp3",
         Gbk("别贪心，已经下载过了"),
         {}},
        {"no address",
         Gbk("晴天"),
         "/song.aac",
         false,
         SongDownloadOutcome::NoAddress,
         "",
         Gbk("请先获取歌曲地址"),
         {}},
        {"unusable name",
         longName,
         "/song.mp3",
         false,
         SongDownloadOutcome::RenameByHand,
         "MUSIC_42.mp3",
         "",
         {Gbk("歌曲下载中...")}},
        {"failed",
         Gbk("晴天"),
         "/gzip.mp3",
         false,
         SongDownloadOutcome::Failed,
         "",
         "",
         {Gbk("歌曲下载中...")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_saveDir);
        std::filesystem::create_directory(m_saveDir);
        if (c.songFileThere)
            WriteFileBytes(SongFile(), "there");
        m_songs.ClearRows();
        const int row = AddResolvedRow(c.path, c.name);
        const size_t writesBefore = m_songs.StatusWrites().size();
        long long lastReceived = 0;
        const SongDownloadResult result =
            DownloadSongRow(m_context, m_songs.SelectedRowRef(),
                            [&](long long received, long long) { lastReceived = received; });
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.storedFile, c.stored.empty() ? FilePath() : FilePath(Saved(c.stored)));
        EXPECT_EQ(result.message, c.message);
        const std::vector<Text> writes = m_songs.StatusWrites();
        EXPECT_EQ(std::vector<Text>(writes.begin() + static_cast<long>(writesBefore), writes.end()),
                  c.statusWrites);
        if (c.outcome == SongDownloadOutcome::Downloaded) {
            EXPECT_EQ(lastReceived, static_cast<long long>(kSong.size()));
            EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
        }
        // The status column still reads "歌曲下载中..." or the address until presented.
        EXPECT_NE(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    }
    EXPECT_TRUE(MessageTexts().empty()) << "the routine shows no message itself";
}

// From the moment the row reads "歌曲下载中..." its bar starts at 0, not at the figure of
// an earlier download of it.
TEST_F(SongDownloadFilesTest, ProgressStartsAtZeroWhenTheRowReadsDownloading)
{
    const int row = AddResolvedRow();
    m_songs.SetCell(row, kColumnPicture, m_server.Url("/cover.jpg"));
    m_songs.SetProgress(m_songs.SelectedRowRef(), 37);
    DownloadSong(m_context);
    ASSERT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    const std::vector<Text> writes = m_songs.StatusWrites();
    const std::vector<int> progress = m_songs.ProgressAtStatusWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], Gbk("歌曲下载中..."));
    EXPECT_EQ(progress[0], 0);
    EXPECT_EQ(progress[1], 100);
}

// A symlink to nowhere or to itself at a hidden or a numbered name, or a thousand and more
// leftovers, never block a download: the next name is taken.
TEST_F(SongDownloadFilesTest, NamesTakenBySymlinksAndLeftoversAreSkipped)
{
    const Text longName(300, 'n'); // no song file name: the rid names are tried
    struct Case {
        const char* what;
        Text name;
        std::function<void()> prepare;
        std::string storedAs;
    };
    const auto dangling = [this](const std::string& name) {
        ASSERT_EQ(::symlink("nowhere", Saved(name).c_str()), 0);
    };
    const auto loop = [this](const std::string& name) {
        ASSERT_EQ(::symlink(Saved(name).c_str(), Saved(name).c_str()), 0);
    };
    const Case cases[] = {
        {"symlink to nowhere at the hidden name", Gbk("晴天"), [&] { dangling(PartialName(1)); },
         "周杰伦 - 晴天.mp3"},
        {"symlink loop at the hidden name", Gbk("晴天"), [&] { loop(PartialName(1)); },
         "周杰伦 - 晴天.mp3"},
        {"1100 symlinks at hidden names", Gbk("晴天"),
         [&] {
             for (int n = 1; n <= 1100; ++n)
                 dangling(PartialName(n));
         },
         "周杰伦 - 晴天.mp3"},
        {"symlink to nowhere at a numbered name", longName,
         [&] {
             WriteFileBytes(Saved("MUSIC_42.mp3"), "before");
             dangling("MUSIC_42 (2).mp3");
         },
         "MUSIC_42 (3).mp3"},
        {"symlink loop at the rid name", longName, [&] { loop("MUSIC_42.mp3"); },
         "MUSIC_42 (2).mp3"},
        {"1100 numbered names taken", longName,
         [&] {
             WriteFileBytes(Saved("MUSIC_42.mp3"), "before");
             for (int n = 2; n <= 1101; ++n)
                 WriteFileBytes(Saved("MUSIC_42 (" + std::to_string(n) + ").mp3"), "before");
         },
         "MUSIC_42 (1102).mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_saveDir);
        std::filesystem::create_directory(m_saveDir);
        c.prepare();
        const auto before = std::distance(std::filesystem::directory_iterator(m_saveDir),
                                          std::filesystem::directory_iterator());
        m_songs.ClearRows();
        const int row = AddResolvedRow("/song.mp3", c.name);
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus),
                  c.name == longName ? m_renameByHand : m_downloaded);
        EXPECT_TRUE(ReadFileBytes(Saved(c.storedAs)) == kSong);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_saveDir),
                                std::filesystem::directory_iterator()),
                  before + 1)
            << "everything that was there stays, and only the song is added";
    }
}

// The partial file is locked while it is written; partial files that nobody holds are
// leftovers of a closed or killed run and go at the next download into the folder.
TEST_F(SongDownloadFilesTest, LeftoverPartialFilesGoHeldOnesStay)
{
    for (int n = 1; n <= 1100; ++n)
        WriteFileBytes(Saved(PartialName(n)), "leftover of a killed run");
    const int held = ::open(Saved(PartialName(3)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << "another running download";

    bool lockedWhileWritten = false;
    std::string written;
    m_system.downloadToFile = [&](const Text& address, int fd, const DownloadProgress& progress) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        written = std::filesystem::read_symlink(link).string();
        const int other = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
        lockedWhileWritten = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0;
        if (other >= 0)
            ::close(other);
        return DownloadIntoFile(address, fd, progress);
    };
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    EXPECT_EQ(written, Saved(PartialName(1))) << "the first name is free again";
    EXPECT_TRUE(lockedWhileWritten);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/" + PartialName(3),
                                                       "save/周杰伦 - 晴天.mp3"}));
    ::close(held);
}

// Where flock is done with fcntl locks (NFS), an exclusive lock needs a file open for
// writing: leftovers must go there too, not stay for ever.
TEST_F(SongDownloadFilesTest, LeftoverPartialFilesGoWhereLocksNeedWriting)
{
    if (!UnderShim()) {
        ::setenv("ZEVO_SHIM_NFS_FLOCK", "1", 1);
        EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        ::unsetenv("ZEVO_SHIM_NFS_FLOCK");
        return;
    }
    for (int n = 1; n <= 3; ++n)
        WriteFileBytes(Saved(PartialName(n)), "leftover of a killed run");
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
}

// A body that never ends stops at the cap (small here, 1 GiB in the program): "下载失败",
// and nothing is left on the disk.
TEST_F(SongDownloadFilesTest, SongPastTheCapFailsCleanly)
{
    DownloadLimits limits;
    limits.maxBytes = 3 << 20;
    m_system.downloadToFile = [&](const Text& address, int fd, const DownloadProgress& progress) {
        return DownloadIntoFile(address, fd, progress, limits);
    };
    const int row = AddResolvedRow("/endless.mp3");
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
    EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
}

// A body compressed although nobody asked for it is no song.
TEST_F(SongDownloadFilesTest, EncodedBodyIsNeverStoredAsTheSong)
{
    const int row = AddResolvedRow("/gzip.mp3");
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
    EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
}

// On a file system that can neither rename without replacing nor link, the song arrives
// all the same, under the first free name, and nothing there is replaced.
TEST_F(SongDownloadFilesTest, NoRenameAndNoLinkStillStoreTheSong)
{
    if (!UnderShim()) {
        EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        return;
    }
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);

    WriteFileBytes(Saved("MUSIC_42.mp3"), "before");
    m_songs.ClearRows();
    const int other = AddResolvedRow("/song.mp3", Text(300, 'n'));
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(other, kColumnMp3OrStatus), m_renameByHand);
    EXPECT_EQ(ReadFileBytes(Saved("MUSIC_42.mp3")), "before");
    EXPECT_TRUE(ReadFileBytes(Saved("MUSIC_42 (2).mp3")) == kSong);
    EXPECT_EQ(TreeEntries(),
              (std::vector<std::string>{"save", "save/MUSIC_42 (2).mp3", "save/MUSIC_42.mp3",
                                        "save/周杰伦 - 晴天.mp3"}));
}

} // namespace
} // namespace zevo::test

namespace zevo::test {
namespace {

// Two downloads of one song at once in one process, from a slow server: "下载歌曲" twice on
// one row, or on two rows that name the same song. One transfers it; the other waits for
// it, finds it there and says so; the song is stored once, under its name. Before, both
// transferred it and one stored a second copy under the rid name ("需手动定位修改歌名！").
TEST_F(SongDownloadFilesTest, TwoDownloadsOfOneSongTransferItOnce)
{
    for (const bool sameRow : {true, false}) {
        SCOPED_TRACE(sameRow ? "one row" : "two rows");
        std::filesystem::remove_all(m_saveDir);
        std::filesystem::create_directory(m_saveDir);
        m_songs.ClearRows();
        const int requestsBefore = Requests("/slow.mp3");
        const int first = AddResolvedRow("/slow.mp3");
        const int second = sameRow ? first : AddResolvedRow("/slow.mp3");
        const RowRef refs[2] = {RowRef{first, m_songs.Generation()},
                                RowRef{second, m_songs.Generation()}};
        SongDownloadResult results[2];
        std::thread other([&] { results[1] = DownloadSongRow(m_context, refs[1]); });
        results[0] = DownloadSongRow(m_context, refs[0]);
        other.join();

        EXPECT_EQ(Requests("/slow.mp3") - requestsBefore, 1);
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
        EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
        std::vector<SongDownloadOutcome> outcomes{results[0].outcome, results[1].outcome};
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, (std::vector<SongDownloadOutcome>{SongDownloadOutcome::AlreadyThere,
                                                              SongDownloadOutcome::Downloaded}));
        for (const SongDownloadResult& result : results) {
            EXPECT_EQ(result.storedFile, FilePath(SongFile()));
            EXPECT_FALSE(result.transferred);
        }
    }
}

// Where the lock file cannot be made (a folder read-only to this user, or the lock's name
// taken by a folder or a dangling link), a song that is there is still "already there",
// and one that is not is still downloaded.
TEST_F(SongDownloadFilesTest, ALockThatCannotBeMadeStopsNoDownload)
{
    const std::string lock = Saved(SongLockName("周杰伦 - 晴天.mp3"));
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool readOnly;
    };
    const Case cases[] = {
        {"a folder at the lock's name", [&] { std::filesystem::create_directory(lock); }, false},
        {"a link to nowhere at the lock's name",
         [&] { ASSERT_EQ(::symlink("nowhere", lock.c_str()), 0); }, false},
        {"a read-only folder", [] {}, true},
    };
    for (const Case& c : cases) {
        for (const bool songThere : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (songThere ? ", song there" : ", song missing"));
            std::filesystem::remove_all(m_saveDir);
            std::filesystem::create_directory(m_saveDir);
            c.prepare();
            if (songThere)
                WriteFileBytes(SongFile(), "mine");
            // Root writes into read-only folders all the same: nothing to show there.
            if (c.readOnly && ::geteuid() == 0)
                continue;
            if (c.readOnly)
                ::chmod(m_saveDir.c_str(), 0555);
            m_songs.ClearRows();
            AddResolvedRow();
            const SongDownloadResult result = DownloadSongRow(m_context, m_songs.SelectedRowRef());
            ::chmod(m_saveDir.c_str(), 0755);
            if (songThere) {
                EXPECT_EQ(result.outcome, SongDownloadOutcome::AlreadyThere);
                EXPECT_EQ(result.message, Gbk("别贪心，已经下载过了"));
                EXPECT_EQ(ReadFileBytes(SongFile()), "mine");
            } else {
                EXPECT_EQ(result.outcome, c.readOnly ? SongDownloadOutcome::Failed
                                                     : SongDownloadOutcome::Downloaded);
            }
        }
    }
}

// A folder is cleaned of leftovers at its first download in a run, and not again at every
// download (a folder of many thousand songs is read once); after an hour, once more.
TEST_F(SongDownloadFilesTest, AFolderIsCleanedOncePerRunAndAgainAfterAnHour)
{
    WriteFileBytes(Saved(PartialName(1)), "left by a killed run");
    AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_FALSE(std::filesystem::exists(Saved(PartialName(1))));

    WriteFileBytes(Saved(PartialName(1)), "left by a run killed since");
    m_songs.ClearRows();
    AddResolvedRow("/song.mp3", Gbk("稻香"));
    DownloadSong(m_context);
    EXPECT_TRUE(ReadFileBytes(SongPath("周杰伦", "稻香")) == kSong);
    EXPECT_TRUE(std::filesystem::exists(Saved(PartialName(1)))) << "the folder was read again";

    EXPECT_FALSE(RemoveStaleFilesIfDue(FilePath(m_saveDir)));
    EXPECT_TRUE(std::filesystem::exists(Saved(PartialName(1))));
    EXPECT_TRUE(RemoveStaleFilesIfDue(FilePath(m_saveDir),
                                      std::chrono::steady_clock::now() + kStaleFilesRecheck));
    EXPECT_FALSE(std::filesystem::exists(Saved(PartialName(1))));
}

// A device that reports a failed sync has not stored the song: "下载失败", and no file
// under any name, whichever way the file system names it.
TEST_F(SongDownloadFilesTest, AFailingSyncFailsTheDownload)
{
    if (!UnderShim()) {
        ::setenv("ZEVO_SHIM_FAIL_SYNC", "1", 1);
        EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        ::setenv("ZEVO_SHIM_NO_RENAME", "1", 1);
        EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        ::unsetenv("ZEVO_SHIM_NO_RENAME");
        ::unsetenv("ZEVO_SHIM_FAIL_SYNC");
        return;
    }
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
    EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
}

} // namespace
} // namespace zevo::test
