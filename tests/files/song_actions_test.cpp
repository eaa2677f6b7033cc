// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// CopySongAddress, LocateSongFile and the shell helpers beneath them.

#include <filesystem>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "files/song_actions.h"
#include "song_files_fixture.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

// Adds to SongFilesTest the status texts the actions write or compare against; every test adds one
// selected row for 周杰伦 - 晴天 with rid MUSIC_42 and varies only its status cell.
class SongActionsTest : public SongFilesTest {
protected:
    // A lowercase .mp3 address: the tests below treat only this form of status as a song address
    // and refuse one ending in .MP3.
    const Text m_address = "http://127.0.0.1/resource/n1/12/34/song.mp3";
    const Text m_downloaded = Gbk("下载成功");
    const Text m_renameByHand = Gbk("需手动定位修改歌名！");
    const Text m_failed = Gbk("下载失败");
    const Text m_needAddress = Gbk("请先获取歌曲地址");
    const Text m_locateFailed = Gbk("定位失败，请确认文件是否存在");

    // SaveFolder paths, the way the actions build them.
    FilePath SongText() const { return FilePath(m_saveDir + "/周杰伦 - 晴天.mp3"); }
    // The rid name, where a song goes when its song name cannot be used.
    FilePath RidText() const { return FilePath(m_saveDir + "/MUSIC_42.mp3"); }
    int AddSong(const Text& status)
    {
        return AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), "MUSIC_42", status);
    }
};

TEST_F(SongActionsTest, CopyPutsAddressOnClipboard)
{
    AddSong(m_address);
    CopySongAddress(m_context, m_desktop);
    EXPECT_EQ(m_desktop.ClipboardWrites(), std::vector<Text>{m_address});
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_F(SongActionsTest, CopyWithoutAddressLeavesClipboardAlone)
{
    const Text statuses[] = {
        Gbk("点击召唤地址"),
        Gbk("获取失败"),
        m_downloaded,
        m_renameByHand,
        m_failed,
        Gbk("歌曲下载中..."),
        "http://127.0.0.1/song.MP3",
        "",
    };
    for (const Text& status : statuses) {
        SCOPED_TRACE(status);
        AddSong(status);
        CopySongAddress(m_context, m_desktop);
    }
    // AddSelectedRow selects the row it adds; deselecting again leaves a valid address but no
    // selected row, which must be refused too.
    m_songs.SetSelectedRow(kNoRow);
    AddSong(m_address);
    m_songs.SetSelectedRow(kNoRow);
    CopySongAddress(m_context, m_desktop);

    EXPECT_TRUE(m_desktop.ClipboardWrites().empty());
    // One refusal per status plus the one for no selected row: 8 + 1 = 9 equal messages.
    EXPECT_EQ(MessageTexts(), std::vector<Text>(std::size(statuses) + 1, m_needAddress));
}

// Only the status picks the name: 需手动定位修改歌名！ selects the rid file and every other status the
// song-name file, and the other file is not tried when the chosen one is missing.
TEST_F(SongActionsTest, LocateChoosesNameByStatus)
{
    struct Case {
        const char* what;
        Text status;
        bool songFile;
        bool ridFile;
        bool selectsRid; // which name is shown when it exists
    };
    const Case cases[] = {
        {"downloaded", m_downloaded, true, false, false},
        {"kept rid name", m_renameByHand, false, true, true},
        {"address, earlier download", m_address, true, false, false},
        {"failed, earlier download", m_failed, true, false, false},
        {"kept rid name, only song file", m_renameByHand, true, false, true},
        {"downloaded, only rid file", m_downloaded, false, true, false},
        {"nothing on disk", Gbk("歌曲下载中..."), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows and both files are cleared so each case starts from exactly the disk state it
        // names.
        m_songs.ClearRows();
        std::filesystem::remove(SongPath("周杰伦", "晴天"));
        std::filesystem::remove(RidPath("MUSIC_42"));
        if (c.songFile)
            WriteFileBytes(SongPath("周杰伦", "晴天"), "song");
        if (c.ridFile)
            WriteFileBytes(RidPath("MUSIC_42"), "song");
        AddSong(c.status);
        // The desktop records across cases, so growth is measured from these counts.
        const size_t shownBefore = m_desktop.ShownFiles().size();
        const size_t messagesBefore = m_desktop.Messages().size();

        LocateSongFile(m_context, m_desktop);

        // For 'kept rid name, only song file', selectsRid is true and ridFile false, so nothing is
        // shown and one failure message is added.
        const bool present = c.selectsRid ? c.ridFile : c.songFile;
        const std::vector<FilePath> shown = m_desktop.ShownFiles();
        ASSERT_EQ(shown.size(), shownBefore + (present ? 1 : 0));
        if (present) {
            EXPECT_EQ(shown.back(), c.selectsRid ? RidText() : SongText());
        }
        ASSERT_EQ(m_desktop.Messages().size(), messagesBefore + (present ? 0 : 1));
        if (!present) {
            EXPECT_EQ(MessageTexts().back(), m_locateFailed);
        }
    }
}

// The song file for this row exists, yet without a selected row Locate shows nothing and reports
// failure.
TEST_F(SongActionsTest, LocateWithoutRowReportsFailure)
{
    WriteFileBytes(SongPath("周杰伦", "晴天"), "song");
    AddSong(m_downloaded);
    m_songs.SetSelectedRow(kNoRow);
    LocateSongFile(m_context, m_desktop);
    EXPECT_TRUE(m_desktop.ShownFiles().empty());
    EXPECT_EQ(MessageTexts(), std::vector<Text>{m_locateFailed});
}

TEST_F(SongActionsTest, LocateReportsFileManagerFailure)
{
    WriteFileBytes(SongPath("周杰伦", "晴天"), "song");
    AddSong(m_downloaded);
    // The desktop now fails to show the file: the request is still recorded, and the failure
    // becomes the locate-failed message.
    m_desktop.showFileResult = false;
    LocateSongFile(m_context, m_desktop);
    EXPECT_EQ(m_desktop.ShownFiles(), std::vector<FilePath>{SongText()});
    EXPECT_EQ(MessageTexts(), std::vector<Text>{m_locateFailed});
}

// The desktop is asked only for paths that exist, the SaveFolder itself included; an empty path,
// the absent rid file and a file in a missing subfolder return false.
TEST_F(SongActionsTest, OpenFolderAndSelectOnlyForExistingPaths)
{
    WriteFileBytes(SongPath("周杰伦", "晴天"), "song");
    struct Case {
        FilePath path;
        bool exists;
    };
    const Case cases[] = {
        {SongText(), true},
        {m_saveFolder.Get(), true},
        {RidText(), false},
        {FilePath(), false},
        {FilePath(m_saveDir + "/missing/晴天.mp3"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.Native());
        EXPECT_EQ(PathExists(c.path), c.exists);
        const size_t shownBefore = m_desktop.ShownFiles().size();
        EXPECT_EQ(OpenFolderAndSelect(m_desktop, c.path), c.exists);
        EXPECT_EQ(m_desktop.ShownFiles().size(), shownBefore + (c.exists ? 1 : 0));
    }
    m_desktop.showFileResult = false;
    // With a failing desktop it returns false but, unlike LocateSongFile, shows no message itself.
    EXPECT_FALSE(OpenFolderAndSelect(m_desktop, SongText()));
    EXPECT_TRUE(m_desktop.Messages().empty());
}

} // namespace
} // namespace zevo::test
