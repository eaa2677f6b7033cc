// DownloadSong and RequireAddress over a loopback server and a temporary SaveFolder.

#include <filesystem>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "files/song_download.h"
#include "song_files_fixture.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

const std::string kSong = BinaryPatternBytes(700000);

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
        response.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSong.size());
        response.body = kSong.substr(0, 9000);
        response.addContentLength = false;
    } else if (path == "/no-length.mp3") {
        response.addContentLength = false;
    }
    return response;
}

class DownloadSongTest : public SongFilesTest {
protected:
    // A resolved row of 周杰伦 - 晴天 with rid MUSIC_42, selected.
    int AddResolvedRow(const std::string& path = "/song.mp3")
    {
        return AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), "MUSIC_42", m_server.Url(path));
    }
    std::string SongFile() const { return SongPath("周杰伦", "晴天"); }
    std::string RidFile() const { return RidPath("MUSIC_42"); }

    RawHttpServer m_server{&ServeSong};
    const Text m_downloading = Gbk("歌曲下载中...");
    const Text m_downloaded = Gbk("下载成功");
    const Text m_renameByHand = Gbk("需手动定位修改歌名！");
    const Text m_failed = Gbk("下载失败");
    const Text m_needAddress = Gbk("请先获取歌曲地址");
    const Text m_alreadyThere = Gbk("别贪心，已经下载过了");
};

TEST_F(DownloadSongTest, ResolvedRowIsStoredUnderSongName)
{
    const int row = AddResolvedRow();
    StartDownload(m_context);
    m_runtime.JoinThreads();

    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
    EXPECT_FALSE(std::filesystem::exists(RidFile()));
    EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_downloaded);
    EXPECT_EQ(m_songs.StatusWrites(), (std::vector<Text>{m_downloading, m_downloaded}));
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].target, "/song.mp3");
}

TEST_F(DownloadSongTest, SongFileAlreadyPresentIsRefused)
{
    const int row = AddResolvedRow();
    DownloadSong(m_context);
    ASSERT_EQ(m_songs.GetCell(row, kColumnStatus), m_downloaded);

    // Once with the status the first download left, once with a fresh address.
    for (const Text& status : {m_downloaded, Text(m_server.Url("/song.mp3"))}) {
        SCOPED_TRACE(status);
        m_songs.SetCell(row, kColumnStatus, status);
        const size_t writesBefore = m_songs.StatusWrites().size();
        DownloadSong(m_context);
        EXPECT_EQ(MessageTexts().back(), m_alreadyThere);
        EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), status);
        EXPECT_EQ(m_songs.StatusWrites().size(), writesBefore);
    }
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
}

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
        m_songs.SetCell(row, kColumnStatus, status);
        const size_t messagesBefore = m_runtime.Messages().size();
        DownloadSong(m_context);
        ASSERT_EQ(m_runtime.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(MessageTexts().back(), m_needAddress);
        EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), status);
    }
    EXPECT_TRUE(m_songs.StatusWrites().empty());
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
}

TEST_F(DownloadSongTest, NoSelectedRowIsRefused)
{
    const int row = AddResolvedRow();
    m_songs.SetSelectedRow(kNoRow);
    DownloadSong(m_context);
    EXPECT_EQ(MessageTexts(), std::vector<Text>{m_needAddress});
    EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_server.Url("/song.mp3"));
    EXPECT_TRUE(m_server.Requests().empty());

    // Without a row the song file name is " - .mp3"; when that exists the check before
    // the address finds it.
    WriteFileBytes(m_saveDir + "/ - .mp3", "x");
    DownloadSong(m_context);
    EXPECT_EQ(MessageTexts().back(), m_alreadyThere);
}

TEST_F(DownloadSongTest, FailedTransferLeavesNoFile)
{
    const ClosedPort closed;
    const std::string addresses[] = {
        m_server.Url("/missing.mp3"), m_server.Url("/empty.mp3"), m_server.Url("/reset.mp3"),
        m_server.Url("/short.mp3"),   closed.Url("/refused.mp3"),
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        m_songs.ClearRows();
        const int row = AddResolvedRow();
        m_songs.SetCell(row, kColumnStatus, address);
        const size_t writesBefore = m_songs.StatusWrites().size();
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_failed);
        const std::vector<Text> writes = m_songs.StatusWrites();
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
    m_runtime.downloadToFile = [&](const Text& address, const Text& fileName,
                                   const DownloadProgress& progress) {
        WriteFileBytes(SongFile(), "precious");
        return DownloadFile(address, FileSystemName(fileName), progress);
    };
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_failed);
    EXPECT_EQ(ReadFileBytes(SongFile()), "precious");
    EXPECT_FALSE(std::filesystem::exists(RidFile()));
}

TEST_F(DownloadSongTest, UnusableSongNameKeepsRidFile)
{
    struct Case {
        Text name;
        Text singer;
    };
    const Case cases[] = {
        {Text(300, 'n'), Gbk("周杰伦")},            // longer than a file name may be
        {Gbk("晴天"), Gbk("没有的文件夹/周杰伦")},  // points into a missing folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.singer);
        m_songs.ClearRows();
        std::filesystem::remove(RidFile());
        const int row = AddSelectedRow(c.name, c.singer, "MUSIC_42", m_server.Url("/song.mp3"));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_renameByHand);
        EXPECT_TRUE(ReadFileBytes(RidFile()) == kSong);
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/MUSIC_42.mp3"}));
    }
}

TEST_F(DownloadSongTest, EarlierRidFileIsEmptiedAndWrittenAgain)
{
    WriteFileBytes(RidFile(), std::string(kSong.size() + 12345, 'o'));
    const int row = AddSelectedRow(Text(300, 'n'), Gbk("周杰伦"), "MUSIC_42",
                                   m_server.Url("/song.mp3"));
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_renameByHand);
    EXPECT_TRUE(ReadFileBytes(RidFile()) == kSong);

    // With a usable name the rewritten file moves on and nothing of the old one is left.
    WriteFileBytes(RidFile(), std::string(kSong.size() + 12345, 'o'));
    const int other = AddResolvedRow();
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(other, kColumnStatus), m_downloaded);
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
    EXPECT_FALSE(std::filesystem::exists(RidFile()));
}

TEST_F(DownloadSongTest, HostileRidWritesNothing)
{
    const Text rids[] = {
        "../x", "a/b", "..", "", "../../escaped", "/tmp/abs", "x/../y", "..hidden",
        Text("a\0b", 3),
    };
    for (const Text& rid : rids) {
        SCOPED_TRACE(rid);
        m_songs.ClearRows();
        const int row = AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), rid, m_server.Url("/song.mp3"));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_failed);
        EXPECT_EQ(TreeEntries(), std::vector<std::string>{"save"});
    }
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_root).parent_path() / "x.mp3"));
}

TEST_F(DownloadSongTest, SongFileAppearingBeforeRenameIsKept)
{
    const int row = AddResolvedRow();
    m_runtime.downloadToFile = [&](const Text& address, const Text& fileName,
                                   const DownloadProgress& progress) {
        const DownloadOutcome outcome = DownloadFile(address, FileSystemName(fileName), progress);
        WriteFileBytes(SongFile(), "precious");
        return outcome;
    };
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(row, kColumnStatus), m_renameByHand);
    EXPECT_EQ(ReadFileBytes(SongFile()), "precious");
    EXPECT_TRUE(ReadFileBytes(RidFile()) == kSong);
}

TEST_F(DownloadSongTest, WorkerOfReplacedListWritesNothing)
{
    AddResolvedRow();
    const Text fresh = Gbk("点击召唤地址");
    m_runtime.downloadToFile = [&](const Text& address, const Text& fileName,
                                   const DownloadProgress& progress) {
        // A new search replaces the list while the transfer runs.
        m_songs.ClearRows();
        AddSelectedRow(Gbk("稻香"), Gbk("周杰伦"), "MUSIC_7", fresh);
        return DownloadFile(address, FileSystemName(fileName), progress);
    };
    DownloadSong(m_context);
    EXPECT_EQ(m_songs.GetCell(0, kColumnStatus), fresh);
    EXPECT_EQ(m_songs.GetProgress(0), 0);
    // The file itself is still stored under the name read at the start.
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kSong);
}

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
        m_songs.SetProgress(m_songs.SelectedRowRef(), 37);
        const size_t before = m_songs.ProgressReports().size();
        DownloadSong(m_context);
        ASSERT_EQ(m_songs.GetCell(row, kColumnStatus), m_downloaded);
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
        EXPECT_EQ(reports.back(), 100);
        EXPECT_EQ(m_songs.GetProgress(row), 100);
    }
}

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
        {kColumnStatus, ".mp3", true},
        {kColumnAac, ".aac", true},
        {kColumnAac, ".mp3", false},
        {kColumnStatus, ".aac", false},
        {kColumnPicture, ".aac", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const size_t messagesBefore = m_runtime.Messages().size();
        EXPECT_EQ(RequireAddress(m_context, c.column, c.marker), c.found);
        EXPECT_EQ(m_runtime.Messages().size(), messagesBefore + (c.found ? 0 : 1));
    }
    EXPECT_EQ(MessageTexts(), (std::vector<Text>(3, m_needAddress)));
}

} // namespace
} // namespace zevo::test
