// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads that cannot be stored: a SaveFolder that is a regular file, missing, under
// /proc or immutable (the tests run as root, who ignores permission bits, so a folder's
// mode cannot make it read-only); a transfer that breaks off; and a song file that appears
// between the existence check and the rename. No file that existed before may change.

#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "fault_fixture.h"
#include "files/song_download.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

constexpr const char* kRid = "MUSIC_1";

class DownloadFaultTest : public FaultTest {
protected:
    DownloadFaultTest()
        : m_song(PatternBytes(200000, 11)), m_server([this](const RecordedRequest& request) {
              ScriptedResponse answer = ScriptedResponse::ServeFile(request, m_song, "audio/mpeg");
              answer.resetAfterBytes = m_resetAfterBytes.load();
              return answer;
          })
    {
    }

    // A resolved row: its column 5 holds the song's address on the loopback server.
    int AddResolvedRow()
    {
        return AddSelectedRow("Song", "Singer", kRid, m_server.Url("/resource/n/m.mp3"));
    }

    std::string SongPath() const { return m_saveDir + "/Singer - Song.mp3"; }
    std::string RidPath() const { return m_saveDir + "/" + kRid + ".mp3"; }

    const std::string m_song;
    std::atomic<long> m_resetAfterBytes{-1};
    RawHttpServer m_server;
};

enum class Unusable { RegularFile, Missing, UnderProc, Immutable };

struct FolderRow {
    const char* name;
    Unusable kind;
};

class UnusableFolderTest : public DownloadFaultTest,
                           public ::testing::WithParamInterface<FolderRow> {};

TEST_P(UnusableFolderTest, FailsAndWritesNothing)
{
    WriteFileBytes(m_saveDir + "/Other - Kept.mp3", PatternBytes(5000, 2));
    WriteFileBytes(m_saveDir + "/notafolder", PatternBytes(100, 4));
    std::string folder;
    std::unique_ptr<ImmutableFolder> immutable;
    switch (GetParam().kind) {
    case Unusable::RegularFile:
        folder = m_saveDir + "/notafolder";
        break;
    case Unusable::Missing:
        folder = m_root + "/gone/deeper";
        break;
    case Unusable::UnderProc:
        folder = "/proc";
        break;
    case Unusable::Immutable:
        folder = m_saveDir;
        immutable = std::make_unique<ImmutableFolder>(m_saveDir);
        ASSERT_TRUE(immutable->Active()) << "the file system offers no immutable attribute";
        break;
    }
    m_saveFolder.Set(FilePath(folder));
    const int row = AddResolvedRow();
    const FileContents before = ReadTree(m_root);

    const Stopwatch watch;
    DownloadSong(m_context);

    EXPECT_LT(watch.ElapsedMs(), 5000);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), Gbk("下载失败"));
    EXPECT_TRUE(MessageTexts().empty());
    immutable.reset();
    EXPECT_TRUE(ReadTree(m_root) == before) << "a file was written or changed";
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + kRid + ".mp3"));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableFolderTest,
                         ::testing::Values(FolderRow{"RegularFile", Unusable::RegularFile},
                                           FolderRow{"Missing", Unusable::Missing},
                                           FolderRow{"UnderProc", Unusable::UnderProc},
                                           FolderRow{"Immutable", Unusable::Immutable}),
                         [](const ::testing::TestParamInfo<FolderRow>& info) {
                             return std::string(info.param.name);
                         });

// A transfer that breaks off midway leaves neither the rid file nor a song file behind,
// and the files already in SaveFolder as they were.
TEST_F(DownloadFaultTest, ResetMidBodyFailsWithoutLeftovers)
{
    WriteFileBytes(m_saveDir + "/Other - Kept.mp3", PatternBytes(5000, 2));
    m_resetAfterBytes = 50000;
    const int row = AddResolvedRow();
    const FileContents before = ReadTree(m_root);

    const Stopwatch watch;
    DownloadSong(m_context);

    EXPECT_LT(watch.ElapsedMs(), 5000);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), Gbk("下载失败"));
    EXPECT_TRUE(ReadTree(m_root) == before);
}

// The song file appears while the download runs: it is not replaced; the song is there,
// so this copy is dropped with the word for a song already there (never a second copy under
// the rid name with "需手动定位修改歌名！", which is for names the file system refuses).
TEST_F(DownloadFaultTest, SongFileAppearingBeforeTheRenameIsKept)
{
    const std::string earlier = PatternBytes(7000, 8);
    m_system.downloadToFile = [&](const Text& address, int fd, const DownloadProgress& progress) {
        WriteFileBytes(SongPath(), earlier);
        return DownloadIntoFile(address, fd, progress, DownloadLimits{2, 2});
    };
    const int row = AddResolvedRow();

    DownloadSong(m_context);

    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), Gbk("下载成功"));
    EXPECT_TRUE(ReadFileBytes(SongPath()) == earlier) << "the song file was replaced";
    EXPECT_FALSE(std::filesystem::exists(RidPath()));
    EXPECT_EQ(MessageTexts(), std::vector<Text>{Gbk("别贪心，已经下载过了")});
}

} // namespace
} // namespace zevo::test
