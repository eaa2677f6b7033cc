// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Folders whose names GBK cannot hold (accents, Hangul, emoji, bytes that are no UTF-8 at
// all) work as any other: the window's download, locate and change of folder, and a program
// folder with its settings file, against a loopback server.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "files/song_actions.h"
#include "files/song_download.h"
#include "lookup/service_hosts.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

// Runs three scenarios once for each entry of kFolderNames. Before each test a fresh temporary
// root is made with a subfolder named by the entry's bytes, and the whole root is removed
// afterwards. The download test points the save folder at that subfolder, fills one selected row
// and gets kSong from a loopback server, then checks the status cell, the file's bytes and that
// locating shows that one file. The change-folder test stores the folder the desktop's browser
// answers with, checks the settings bytes and reloads them into a new SaveFolder. The last test
// writes a settings file into the folder as the program directory and reads both of its sections
// back.
struct FolderName {
    const char* label;
    std::string name; // the bytes of the folder's name
};

// One name a line; clang-format releases measure these characters' widths differently.
// clang-format off
const FolderName kFolderNames[] = {
    {"ASCII", "music"},
    {"GBK CJK", "音乐"},
    {"Latin-1 accents", "Jörg"},
    {"Hangul", "음악"},
    {"emoji", "🎵"},
    {"invalid UTF-8", "\xff\xfe-\xc3"},
};
// clang-format on

const std::string kSong = PatternBytes(5000);

class FolderNamesTest : public ::testing::TestWithParam<FolderName> {
protected:
    FolderNamesTest()
    {
        // Each test gets its own root, so parameters never see one another's files, and one
        // removal of the root clears the oddly named folder with it.
        m_root = MakeTemporaryDirectory("zevo-names-");
        m_folder = m_root + "/" + GetParam().name;
        fs::create_directory(m_folder);
    }
    ~FolderNamesTest() override
    {
        // The fake system's threads are joined before the root is removed, so removal comes after
        // whatever they run.
        m_system.JoinThreads();
        // The error_code overload of remove_all reports failure instead of throwing, which keeps
        // the destructor from throwing.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    bool FitsGbkSettings() const { return FitsGbk(m_folder); }

    std::string m_root;
    std::string m_folder;
    FakeSystem m_system;
    FakeDesktop m_desktop;
    // Every request is answered with kSong, whatever its path.
    RawHttpServer m_server{[](const RecordedRequest&) { return ScriptedResponse::Ok(kSong); }};
};

TEST_P(FolderNamesTest, WindowDownloadsIntoTheFolderAndLocatesTheFile)
{
    SongListStore songs;
    SaveFolder saveFolder(FindSettingsLocation(m_system));
    saveFolder.Set(FilePath(m_folder));
    AppContext context{m_system, m_desktop, songs, saveFolder, {}, {}, {}};
    // With tags off, the stored file can be compared byte for byte with kSong.
    context.writeTags = false;
    const int row = songs.AppendRow({});
    songs.SetCell(row, kColumnName, Gbk("晴天"));
    songs.SetCell(row, kColumnSinger, Gbk("周杰伦"));
    songs.SetCell(row, kColumnRid, "MUSIC_42");
    songs.SetCell(row, kColumnMp3OrStatus, m_server.Url("/song.mp3"));
    songs.SetSelectedRow(row);

    DownloadSong(context);

    // The expected name is singer, space, hyphen, space, then title and .mp3, taken from the cells
    // set above and placed under the chosen folder.
    const std::string file = m_folder + "/周杰伦 - 晴天.mp3";
    EXPECT_EQ(songs.GetCell(row, kColumnMp3OrStatus), Gbk("下载成功"));
    EXPECT_TRUE(ReadFileBytes(file) == kSong);
    // The fake desktop records each file it is asked to show and each message, so one shown file
    // equal to the download and no message means locate found it.
    LocateSongFile(context, m_desktop);
    ASSERT_EQ(m_desktop.ShownFiles().size(), 1u);
    EXPECT_EQ(m_desktop.ShownFiles().back(), FilePath(file));
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_P(FolderNamesTest, ChangedFolderIsShownStoredAndReadBackAfterARestart)
{
    m_desktop.folderBrowserAnswer = FilePath(m_folder);
    SaveFolder saveFolder(FindSettingsLocation(m_system));
    FilePath shown;
    saveFolder.SetDisplay([&shown](const FilePath& folder) { shown = folder; });
    ChangeSaveFolder(m_system, m_desktop, saveFolder);
    EXPECT_EQ(saveFolder.Get(), FilePath(m_folder));
    EXPECT_EQ(shown, FilePath(m_folder));
    EXPECT_TRUE(m_desktop.Messages().empty());

    const std::string settings = ReadFileBytes(saveFolder.Settings().file.Native());
    // Which bytes are expected follows FitsGbk on the folder's full path, not the entry's label.
    if (FitsGbkSettings()) {
        // As it always was: a GBK file.
        EXPECT_EQ(settings, "[a]\r\na=" + Utf8ToGbk(m_folder) + "\r\n");
    } else {
        // GBK cannot hold the name: a UTF-8 file with its mark, the name's own bytes.
        EXPECT_EQ(settings, "\xEF\xBB\xBF[a]\r\na=" + m_folder + "\r\n");
    }

    SaveFolder restarted(FindSettingsLocation(m_system));
    // A second SaveFolder is loaded from the file alone, so the check rests on the stored bytes
    // and not on the first object's state.
    LoadSaveFolder(m_system, ReadIniFile(restarted.Settings().file), restarted);
    EXPECT_EQ(restarted.Get(), FilePath(m_folder));
}

TEST_P(FolderNamesTest, ProgramInTheFolderReadsItsSettingsFile)
{
    // With the program directory set to the folder, the test expects FindSettingsLocation to find
    // zevo.ini inside the oddly named folder.
    m_system.programDirectory = FilePath(m_folder);
    const std::string songs = m_folder + "/songs";
    // Key a under section a holds the save folder, and a hosts section gives a player entry that
    // LoadServiceHosts must return as text.
    const std::string content = "[a]\r\na=" + songs + "\r\n[hosts]\r\nplayer=127.0.0.1:9\r\n";
    // The file is written in the encoding the previous test expects for this folder: GBK when the
    // name fits, otherwise UTF-8 with the mark in front.
    WriteFileBytes(m_folder + "/zevo.ini",
                   FitsGbkSettings() ? Utf8ToGbk(content) : "\xEF\xBB\xBF" + content);

    SaveFolder saveFolder(FindSettingsLocation(m_system));
    const IniFile settings = ReadIniFile(saveFolder.Settings().file);
    EXPECT_EQ(LoadServiceHosts(settings).player, "127.0.0.1:9");
    LoadSaveFolder(m_system, settings, saveFolder);
    EXPECT_EQ(saveFolder.Get(), FilePath(songs));
}

INSTANTIATE_TEST_SUITE_P(Names, FolderNamesTest, ::testing::ValuesIn(kFolderNames),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes an underscore: "GBK CJK" gives GBK_CJK and
                             // "invalid UTF-8" gives invalid_UTF_8.
                             std::string label = info.param.label;
                             // The cast to unsigned char keeps isalnum's argument in the range it
                             // requires, even for bytes above 127.
                             for (char& c : label)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return label;
                         });

} // namespace
} // namespace zevo::test
