// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// DownloadSong and RequireAddress over a loopback server and a temporary SaveFolder.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "core/song_lock.h"
#include "files/song_actions.h"
#include "files/song_download.h"
#include "song_files_fixture.h"
#include "support/held_job_starts.h"
#include "support/raw_http_server.h"
#include "support/tls_test_server.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

// 700000 bytes: long enough that the reset at 100000 and the stall at 300000 both fall inside the
// body.
const std::string kSong = BinaryPatternBytes(700000);

// Each special path scripts one way for a transfer to fail or to lack a length; every other path
// gets the whole song with a Content-Length.
ScriptedResponse ServeSong(const RecordedRequest& request)
{
    const std::string& path = request.target;
    ScriptedResponse response = ScriptedResponse::Ok(kSong, "audio/mpeg");
    if (path == "/missing.mp3") {
        response = ScriptedResponse::Status(404, "Not Found", "<html>no such song</html>");
    } else if (path == "/empty.mp3") {
        response = ScriptedResponse::Ok("", "audio/mpeg");
    } else if (path == "/reset.mp3") {
        response.resetAfterBytes = 100000;
    } else if (path == "/short.mp3") {
        // The head announces the full 700000 bytes by hand while only 9000 are sent, so the body
        // ends early; the server adds no length of its own.
        response.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSong.size());
        response.body = kSong.substr(0, 9000);
        response.addContentLength = false;
    } else if (path == "/no-length.mp3") {
        response.addContentLength = false;
    } else if (path == "/partial.mp3") {
        // A range nobody asked for: the first 1000 bytes of a larger resource.
        response.head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-999/"
                        + std::to_string(kSong.size());
        // A 206 with the first 1000 bytes; FailedTransferLeavesNoFile expects this to fail rather
        // than be stored as the song.
        response.body = kSong.substr(0, 1000);
    } else if (path == "/stall.mp3") {
        // Sends 300000 of 700000 bytes, about 42%, and then stalls, so a test can look at the
        // folder while the transfer is still running.
        response.stallAfterBytes = 300000;
    }
    return response;
}

// Every request the code under test makes goes to m_server, so tests count its recorded requests
// to prove that refused downloads send none.
class DownloadSongTest : public SongFilesTest {
protected:
    // A resolved row of 周杰伦 - 晴天 with rid MUSIC_42, selected.
    int AddResolvedRow(const std::string& path = "/song.mp3")
    {
        return AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), "MUSIC_42", m_server.Url(path));
    }
    // The two names a download can store this row under: the song name and the rid name.
    std::string SongFile() const { return SongPath("周杰伦", "晴天"); }
    std::string RidFile() const { return RidPath("MUSIC_42"); }

    RawHttpServer m_server{&ServeSong};
    const Text m_downloading = Gbk("歌曲下载中...");
    const Text m_downloaded = Gbk("下载成功");
    const Text m_renameByHand = Gbk("需手动定位修改歌名！");
    const Text m_failed = Gbk("下载失败");
    const Text m_needAddress = Gbk("请先获取歌曲地址");
    const Text m_alreadyThere = Gbk("别贪心，已经下载过了");
    // The downloads' jobs; the first to go.
    JobThreads m_jobs;
};

// The row downloaded is the one selected at the menu choice, whatever the user does before
// its job runs: another row selected, or a new search that replaced the list, whose songs
// are none of this download's business.
TEST_F(DownloadSongTest, TheRowChosenIsDownloadedWhateverHappensBeforeItsJobRuns)
{
    // HeldJobStarts keeps the started job from running, so the selection change and the list
    // replacement happen between StartDownload and the job; the job must still act on the row
    // chosen at StartDownload.
    for (const bool newSearch : {false, true}) {
        SCOPED_TRACE(newSearch ? "a new search" : "another row selected");
        m_songs.ClearRows();
        std::filesystem::remove(SongFile());
        const std::string otherSong = SongPath("周杰伦", "稻香");
        std::filesystem::remove(otherSong);
        AddResolvedRow();
        {
            HeldJobStarts held;
            StartDownload(m_context, m_jobs);
            ASSERT_TRUE(held.WaitUntilHeld(1));
            if (newSearch)
                m_songs.ClearRows();
            // The new row is selected, so a job that read the selection only when it ran would
            // fetch 稻香.
            AddSelectedRow(Gbk("稻香"), Gbk("周杰伦"), "MUSIC_43", m_server.Url("/song.mp3"));
            held.Release();
            m_system.JoinThreads();
        }
        EXPECT_FALSE(std::filesystem::exists(otherSong));
        // After a new search the chosen row is gone, so nothing is stored; otherwise the song
        // lands under its name.
        EXPECT_EQ(std::filesystem::exists(SongFile()), !newSearch);
        if (!newSearch) {
            EXPECT_EQ(m_songs.GetCell(0, kColumnMp3OrStatus), m_downloaded);
        }
        // The added row sits at 0 after a clear and at 1 otherwise, and it keeps its address: the
        // job writes no status into it.
        EXPECT_EQ(m_songs.GetCell(newSearch ? 0 : 1, kColumnMp3OrStatus),
                  m_server.Url("/song.mp3"));
    }
}

TEST_F(DownloadSongTest, ResolvedRowIsStoredUnderSongName)
{
    const int row = AddResolvedRow();
    StartDownload(m_context, m_jobs);
    m_system.JoinThreads();

    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
    EXPECT_FALSE(std::filesystem::exists(RidFile()));
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
    // Exactly two status writes: 歌曲下载中... at the start and 下载成功 at the end.
    EXPECT_EQ(m_songs.StatusWrites(), (std::vector<Text>{m_downloading, m_downloaded}));
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].target, "/song.mp3");
}

// The first run stores the song with one request; later runs find the file and stop before any
// request or status write.
TEST_F(DownloadSongTest, SongFileAlreadyPresentIsRefused)
{
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    ASSERT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);

    // Once with the status the first download left, once with a fresh address.
    for (const Text& status : {m_downloaded, Text(m_server.Url("/song.mp3"))}) {
        SCOPED_TRACE(status);
        m_songs.SetCell(row, kColumnMp3OrStatus, status);
        const size_t writesBefore = m_songs.StatusWrites().size();
        // Since 下载成功 is no .mp3 address yet still gives the already-there message, the check for
        // the file comes before the check for an address.
        DownloadSong(m_context);
        EXPECT_EQ(MessageTexts().back(), m_alreadyThere);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), status);
        EXPECT_EQ(m_songs.StatusWrites().size(), writesBefore);
    }
    // One already-there message per rerun, and the server still saw only the first request.
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
}

// None of these holds a lowercase .mp3 address, .MP3 and .aac ones included, so each run shows the
// need-address message, leaves the cell as it was and sends no request.
TEST_F(DownloadSongTest, RowWithoutMp3AddressIsRefused)
{
    const Text statuses[] = {
        "",
        Gbk("点击召唤地址"),
        Gbk("歌曲获取中..."),
        Gbk("获取失败"),
        m_renameByHand,
        m_failed,
        m_downloaded,
        m_downloading,
        m_server.Url("/song.MP3"),
        m_server.Url("/song.aac"),
    };
    for (const Text& status : statuses) {
        SCOPED_TRACE(status);
        m_songs.ClearRows();
        const int row = AddResolvedRow();
        m_songs.SetCell(row, kColumnMp3OrStatus, status);
        const size_t messagesBefore = m_desktop.Messages().size();
        DownloadSong(m_context);
        ASSERT_EQ(m_desktop.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(MessageTexts().back(), m_needAddress);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), status);
    }
    EXPECT_TRUE(m_songs.StatusWrites().empty());
    EXPECT_TRUE(m_server.Requests().empty());
    // TreeEntries holding only save means no partial file, lock or song was made.
    EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
}

TEST_F(DownloadSongTest, NoSelectedRowIsRefused)
{
    const int row = AddResolvedRow();
    m_songs.SetSelectedRow(kNoRow);
    // With no selected row nothing is requested and the row's address stays, refused with the
    // need-address message.
    DownloadSong(m_context);
    EXPECT_EQ(MessageTexts(), std::vector<Text>{m_needAddress});
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_server.Url("/song.mp3"));
    EXPECT_TRUE(m_server.Requests().empty());

    // Without a row the song file name is " - .mp3"; when that exists the check before
    // the address finds it.
    WriteFileBytes(m_saveDir + "/ - .mp3", "x");
    DownloadSong(m_context);
    EXPECT_EQ(MessageTexts().back(), m_alreadyThere);
}

// Six ways a transfer fails: a 404, an empty body, a reset after 100000 bytes, a body shorter than
// its length, an address on a closed port and an unasked range; each must end with 下载失败, a bare
// SaveFolder and no message.
TEST_F(DownloadSongTest, FailedTransferLeavesNoFile)
{
    const ClosedPort closed;
    const std::string addresses[] = {
        m_server.Url("/missing.mp3"), m_server.Url("/empty.mp3"), m_server.Url("/reset.mp3"),
        m_server.Url("/short.mp3"),   closed.Url("/refused.mp3"), m_server.Url("/partial.mp3"),
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        m_songs.ClearRows();
        const int row = AddResolvedRow();
        m_songs.SetCell(row, kColumnMp3OrStatus, address);
        const size_t writesBefore = m_songs.StatusWrites().size();
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
        const std::vector<Text> writes = m_songs.StatusWrites();
        // Only this run's writes are compared: 歌曲下载中... then 下载失败.
        EXPECT_EQ(std::vector<Text>(writes.begin() + static_cast<long>(writesBefore), writes.end()),
                  (std::vector<Text>{m_downloading, m_failed}));
        EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
    }
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(DownloadSongTest, IncompleteDownloadNeverTouchesSongFile)
{
    // A song file that turns up while the transfer fails stays as it is.
    const int row = AddResolvedRow("/reset.mp3");
    // The hook writes the song file before running the real transfer of /reset.mp3, so the file is
    // there when the transfer fails after 100000 bytes; it must survive untouched.
    m_system.downloadToFile = [&](const Text& address, int fd, const DownloadProgress& progress) {
        WriteFileBytes(SongFile(), "precious");
        return DownloadIntoFile(address, fd, progress, DownloadLimits{30, 60});
    };
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
    EXPECT_EQ(ReadFileBytes(SongFile()), "precious");
    EXPECT_FALSE(std::filesystem::exists(RidFile()));
}

// The file system refuses both names, one as too long and one as pointing into a missing folder,
// so the song goes under the rid name and the row asks for a rename by hand.
TEST_F(DownloadSongTest, UnusableSongNameKeepsRidFile)
{
    struct Case {
        Text name;
        Text singer;
    };
    const Case cases[] = {
        {Text(300, 'n'), Gbk("周杰伦")}, // longer than a file name may be
        {Gbk("晴天"), Gbk("没有的文件夹/周杰伦")}, // points into a missing folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.singer);
        m_songs.ClearRows();
        std::filesystem::remove(RidFile());
        const int row = AddSelectedRow(c.name, c.singer, "MUSIC_42", m_server.Url("/song.mp3"));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_renameByHand);
        EXPECT_TRUE(ReadFileBytes(RidFile()) == kSong);
        // Nothing is made inside the missing folder, and no partial file or lock is left.
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/MUSIC_42.mp3"}));
    }
}

TEST_F(DownloadSongTest, EarlierRidFileIsKept)
{
    // 12345 bytes longer than the song, so overwriting or truncating it would change what is read
    // back.
    const std::string earlier(kSong.size() + 12345, 'o');
    WriteFileBytes(RidFile(), earlier);
    const int row =
        AddSelectedRow(Text(300, 'n'), Gbk("周杰伦"), "MUSIC_42", m_server.Url("/song.mp3"));
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_renameByHand);
    EXPECT_TRUE(ReadFileBytes(RidFile()) == earlier);
    // The rid name is taken, so the first numbered rid name, MUSIC_42 (2), is used.
    EXPECT_TRUE(ReadFileBytes(RidPath("MUSIC_42 (2)")) == kSong);

    // With a usable name the song goes there and the rid file stays as it was.
    const int other = AddResolvedRow();
    // The same rid with a usable song name goes under that name, and neither rid file changes.
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(other, kColumnMp3OrStatus), m_downloaded);
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
    EXPECT_TRUE(ReadFileBytes(RidFile()) == earlier);
    EXPECT_EQ(TreeEntries(),
              (std::vector<std::string>{"save", "save/MUSIC_42 (2).mp3", "save/MUSIC_42.mp3",
                                        "save/周杰伦 - 晴天.mp3"}));
}

// Whatever names the row carries, every file that was in SaveFolder before the download is
// left exactly as it was; the song lands under the first free one of song name, rid name
// and numbered rid name, and locating it finds it there.
TEST_F(DownloadSongTest, FilesAlreadyThereAreNeverReplaced)
{
    struct Case {
        const char* what;
        Text name;
        Text singer;
        Text rid;
        std::vector<std::string> present; // names in SaveFolder before the download
        const char* path; // what the server is asked for
        bool songFileAppears; // the song file turns up during the transfer
        std::string storedAs; // where the song lands; empty: nowhere
        Text status;
    };
    const Text longName(300, 'n'); // longer than a file name may be
    // An existing 'Plain Singer - Plain Song.mp3' makes that rid name give (2); with MUSIC_1 and
    // MUSIC_1 (2) taken the result is (3); a singer with .. or a name with a slash counts as
    // unusable and falls back to the rid name; a 300-character name and rid leave no name at all,
    // so the download fails.
    const Case cases[] = {
        {"rid names an existing song",
         "Other Song",
         "Other Singer",
         "Plain Singer - Plain Song",
         {"Plain Singer - Plain Song.mp3"},
         "/song.mp3",
         false,
         "Other Singer - Other Song.mp3",
         m_downloaded},
        {"rid names an existing song, song name unusable",
         longName,
         "Other Singer",
         "Plain Singer - Plain Song",
         {"Plain Singer - Plain Song.mp3"},
         "/song.mp3",
         false,
         "Plain Singer - Plain Song (2).mp3",
         m_renameByHand},
        {"rid file kept from an earlier download",
         "Song",
         "Singer",
         "MUSIC_1",
         {"MUSIC_1.mp3"},
         "/song.mp3",
         false,
         "Singer - Song.mp3",
         m_downloaded},
        {"song name unusable, rid names taken",
         longName,
         "Singer",
         "MUSIC_1",
         {"MUSIC_1.mp3", "MUSIC_1 (2).mp3"},
         "/song.mp3",
         false,
         "MUSIC_1 (3).mp3",
         m_renameByHand},
        {"rid with spaces",
         longName,
         "Singer",
         "My Rid 1",
         {"My Rid 1.mp3"},
         "/song.mp3",
         false,
         "My Rid 1 (2).mp3",
         m_renameByHand},
        {"singer leading out of SaveFolder",
         "Song",
         "../Escaped",
         "MUSIC_1",
         {},
         "/song.mp3",
         false,
         "MUSIC_1.mp3",
         m_renameByHand},
        {"song name leading into a folder",
         "sub/Song",
         "Singer",
         "MUSIC_1",
         {"sub/kept"},
         "/song.mp3",
         false,
         "MUSIC_1.mp3",
         m_renameByHand},
        {"no name usable at all",
         longName,
         "Singer",
         Text(300, 'r'),
         {},
         "/song.mp3",
         false,
         "",
         m_failed},
        {"failure after half the bytes",
         "Song",
         "Singer",
         "MUSIC_1",
         {"MUSIC_1.mp3", "Other - Other.mp3"},
         "/reset.mp3",
         false,
         "",
         m_failed},
        {"a part of the song answered as a range",
         "Song",
         "Singer",
         "Other - Other",
         {"Other - Other.mp3"},
         "/partial.mp3",
         false,
         "",
         m_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_saveDir);
        std::filesystem::create_directory(m_saveDir);
        std::vector<std::string> expected{"save"};
        for (const std::string& name : c.present) {
            const std::string path = m_saveDir + "/" + name;
            // A name with a slash makes its folder first, and TreeEntries lists that folder too,
            // so it is expected as well.
            if (name.find('/') != std::string::npos) {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                expected.push_back("save/" + name.substr(0, name.find('/')));
            }
            WriteFileBytes(path, "before: " + name);
            expected.push_back("save/" + name);
        }
        // The song-name path built from singer, ' - ', name and .mp3, the file a transfer hook
        // writes into while the song is on its way.
        const std::string songPath = m_saveDir + "/" + c.singer + " - " + c.name + ".mp3";
        if (c.songFileAppears) {
            expected.push_back("save/" + c.singer + " - " + c.name + ".mp3");
            m_system.downloadToFile = [&](const Text& address, int fd,
                                          const DownloadProgress& progress) {
                WriteFileBytes(songPath, "before: song file");
                return DownloadIntoFile(address, fd, progress, DownloadLimits{30, 60});
            };
        } else {
            // Clears the hook so no earlier case's replacement transfer carries over.
            m_system.downloadToFile = nullptr;
        }
        if (!c.storedAs.empty())
            expected.push_back("save/" + c.storedAs);
        // Sorted so it can be compared with TreeEntries as a whole.
        std::sort(expected.begin(), expected.end());
        m_songs.ClearRows();
        const int row = AddSelectedRow(c.name, c.singer, c.rid, m_server.Url(c.path));

        DownloadSong(m_context);

        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), c.status);
        for (const std::string& name : c.present) {
            EXPECT_EQ(ReadFileBytes(m_saveDir + "/" + name), "before: " + name);
        }
        if (c.songFileAppears) {
            EXPECT_EQ(ReadFileBytes(songPath), "before: song file");
        }
        EXPECT_EQ(TreeEntries(), expected);
        if (c.storedAs.empty())
            continue;
        // Every stored song must be found again by LocateSongFile under the name actually used,
        // numbered rid names included.
        const std::string stored = m_saveDir + "/" + c.storedAs;
        EXPECT_TRUE(ReadFileBytes(stored) == kSong);
        const size_t shownBefore = m_desktop.ShownFiles().size();
        LocateSongFile(m_context, m_desktop);
        ASSERT_EQ(m_desktop.ShownFiles().size(), shownBefore + 1);
        EXPECT_EQ(m_desktop.ShownFiles().back(), FilePath(stored));
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// What a download leaves while it runs is what closing the program in the middle of it
// leaves: one hidden partial file, nothing that looks like a song.
TEST_F(DownloadSongTest, RunningTransferShowsOnlyHiddenPartialFile)
{
    // An existing rid file stays untouched while the transfer runs.
    WriteFileBytes(RidFile(), "before");
    const int row = AddResolvedRow("/stall.mp3");
    StartDownload(m_context, m_jobs);
    // Waits up to 10 s for progress to reach 40: the stall at 300000 of 700000 bytes stops it at
    // about 42%, so the transfer is caught mid-way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_songs.GetProgress(row) < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(m_songs.GetProgress(row), 40);

    // And the lock that makes another download of this song wait.
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/.zevo-download-1.part",
                                                       "save/" + SongLockName("周杰伦 - 晴天.mp3"),
                                                       "save/MUSIC_42.mp3"}));
    EXPECT_EQ(ReadFileBytes(RidFile()), "before");
    // The row reads 歌曲下载中... until the transfer ends.
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloading);
}

// A song asked for over https is refused when it would come in the clear or from a server
// whose certificate does not check out.
TEST_F(DownloadSongTest, HttpsSongNeverArrivesInTheClear)
{
    // Serves the song at /song.mp3 and redirects every other path to the plain http server, which
    // must never receive a request.
    TlsTestServer secure([this](const std::string& path) {
        if (path == "/song.mp3")
            return TlsAnswer{200, "", kSong};
        return TlsAnswer{302, m_server.Url("/song.mp3"), "moved"};
    });
    ASSERT_TRUE(secure.Running());
    struct Case {
        const char* path;
        bool trusted;
        Text status;
    };
    // /down.mp3 is redirected to http and must fail; /song.mp3 without the test CA fails its
    // certificate check; only the trusted direct case stores the song.
    const Case cases[] = {
        {"/down.mp3", true, m_failed},
        {"/song.mp3", false, m_failed},
        {"/song.mp3", true, m_downloaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_system.downloadToFile = [&](const Text& address, int fd,
                                      const DownloadProgress& progress) {
            return DownloadIntoFile(address, fd, progress, DownloadLimits{30, 60},
                                    c.trusted ? secure.CaFile() : std::string());
        };
        m_songs.ClearRows();
        const int row = AddResolvedRow();
        m_songs.SetCell(row, kColumnMp3OrStatus, secure.Url(c.path));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), c.status);
    }
    // No redirect to the http server was followed.
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
}

// Each rid is empty, climbs out, names a subfolder or an absolute path, starts with .., or holds a
// NUL; though the song name is usable, each run fails before any request and writes nothing, so
// the rid is checked first.
TEST_F(DownloadSongTest, HostileRidWritesNothing)
{
    const Text rids[] = {
        "../x", "a/b", "..", "", "../../escaped", "/tmp/abs", "x/../y", "..hidden", Text("a\0b", 3),
    };
    for (const Text& rid : rids) {
        SCOPED_TRACE(rid);
        m_songs.ClearRows();
        const int row = AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), rid, m_server.Url("/song.mp3"));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_failed);
        // A bare SaveFolder: not even the song-name file, though that name is usable.
        EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
    }
    EXPECT_TRUE(m_server.Requests().empty());
    // No x.mp3 may appear in the parent of the test root.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_root).parent_path() / "x.mp3"));
}

// The song file turns up while the transfer runs (another program, the user; zevo's own
// downloads of the song wait for each other): it is kept, and since the song is there this
// copy is dropped, with the window's word for a song already there. Never a second copy
// under the rid name with "需手动定位修改歌名！", which is for names the file system refuses.
TEST_F(DownloadSongTest, SongFileAppearingBeforeRenameIsKept)
{
    // The hook lets the real transfer finish and then writes the song file, so the file turns up
    // before storing; the download keeps it, drops its own copy, marks the row 下载成功 and shows the
    // already-there message, whether the rid name is free or taken.
    for (const bool ridTaken : {false, true}) {
        SCOPED_TRACE(ridTaken);
        std::filesystem::remove_all(m_saveDir);
        std::filesystem::create_directory(m_saveDir);
        if (ridTaken)
            WriteFileBytes(RidFile(), "before");
        m_songs.ClearRows();
        const int row = AddResolvedRow();
        m_system.downloadToFile = [&](const Text& address, int fd,
                                      const DownloadProgress& progress) {
            const DownloadOutcome outcome =
                DownloadIntoFile(address, fd, progress, DownloadLimits{30, 60});
            WriteFileBytes(SongFile(), "precious");
            return outcome;
        };
        const size_t messagesBefore = MessageTexts().size();
        DownloadSong(m_context);
        EXPECT_EQ(ReadFileBytes(SongFile()), "precious");
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
        ASSERT_EQ(MessageTexts().size(), messagesBefore + 1);
        EXPECT_EQ(MessageTexts().back(), m_alreadyThere);
        std::vector<std::string> expected{"save", "save/周杰伦 - 晴天.mp3"};
        // MUSIC_42.mp3 sorts before the CJK song name, so it goes between save and the song.
        if (ridTaken)
            expected.insert(expected.begin() + 1, "save/MUSIC_42.mp3");
        EXPECT_EQ(TreeEntries(), expected);
        LocateSongFile(m_context, m_desktop);
        ASSERT_FALSE(m_desktop.ShownFiles().empty());
        EXPECT_EQ(m_desktop.ShownFiles().back(), FilePath(SongFile()));
    }
}

// The hook replaces the list during the transfer; the worker must leave the new row's status and
// progress alone.
TEST_F(DownloadSongTest, WorkerOfReplacedListWritesNothing)
{
    AddResolvedRow();
    const Text fresh = Gbk("点击召唤地址");
    m_system.downloadToFile = [&](const Text& address, int fd, const DownloadProgress& progress) {
        // A new search replaces the list while the transfer runs.
        m_songs.ClearRows();
        AddSelectedRow(Gbk("稻香"), Gbk("周杰伦"), "MUSIC_7", fresh);
        return DownloadIntoFile(address, fd, progress, DownloadLimits{30, 60});
    };
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(0, kColumnMp3OrStatus), fresh);
    EXPECT_EQ(m_songs.GetProgress(0), 0);
    // The file itself is still stored under the name read at the start.
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
}

// With a length the reports rise strictly from 0 to 100; without one they are 0 then -1.
TEST_F(DownloadSongTest, ProgressRisesToHundredOrStaysUnknown)
{
    struct Case {
        const char* path;
        bool lengthKnown;
    };
    for (const Case c : {Case{"/song.mp3", true}, Case{"/no-length.mp3", false}}) {
        SCOPED_TRACE(c.path);
        m_songs.ClearRows();
        std::filesystem::remove(SongFile());
        const int row = AddResolvedRow(c.path);
        // Presetting 37 shows that each run restarts the bar at 0 rather than continuing from an
        // earlier figure.
        m_songs.SetProgress(m_songs.SelectedRowRef(), 37);
        const size_t before = m_songs.ProgressReports().size();
        DownloadSong(m_context);
        ASSERT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_downloaded);
        const std::vector<int> all = m_songs.ProgressReports();
        const std::vector<int> reports(all.begin() + static_cast<long>(before), all.end());
        // Every download starts the row at 0.
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), 0);
        if (!c.lengthKnown) {
            EXPECT_EQ(reports, (std::vector<int>{0, -1}));
            continue;
        }
        ASSERT_GE(reports.size(), 2u);
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_GT(reports[i], reports[i - 1]);
        // A known length ends at 100 both in the reports and in the row itself.
        EXPECT_EQ(reports.back(), 100);
        EXPECT_EQ(m_songs.GetProgress(row), 100);
    }
}

// RequireAddress checks the cell in the given column for the marker and shows the need-address
// message only when it is missing; 3 of the 5 cases miss, giving 3 messages.
TEST_F(DownloadSongTest, RequireAddressLooksAtTheGivenColumn)
{
    const int row = AddResolvedRow();
    m_songs.SetCell(row, kColumnAac, "http://127.0.0.1/preview.aac");
    struct Case {
        int column;
        Text marker;
        bool found;
    };
    const Case cases[] = {
        {kColumnMp3OrStatus, ".mp3", true}, {kColumnAac, ".aac", true},
        {kColumnAac, ".mp3", false},        {kColumnMp3OrStatus, ".aac", false},
        {kColumnPicture, ".aac", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const size_t messagesBefore = m_desktop.Messages().size();
        EXPECT_EQ(RequireAddress(m_context, c.column, c.marker), c.found);
        EXPECT_EQ(m_desktop.Messages().size(), messagesBefore + (c.found ? 0 : 1));
    }
    EXPECT_EQ(MessageTexts(), (std::vector<Text>(3, m_needAddress)));
}

} // namespace
} // namespace zevo::test
