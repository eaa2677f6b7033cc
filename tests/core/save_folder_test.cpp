// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "core/save_folder.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

std::string SettingsFile(test::FakeSystem& system)
{
    return system.programDirectory.Native() + "/zevo.ini";
}

void WriteSettings(test::FakeSystem& system, const std::string& content)
{
    // Binary mode writes "\r\n" and bare "\n" exactly as given, so the cases can cover both line
    // endings; the stream is flushed and closed when it goes out of scope, before anything reads
    // the file.
    std::ofstream out(SettingsFile(system), std::ios::binary);
    out << content;
}

// When fileExists is false no file is written and content is ignored; when desktopKnown is false
// the fake reports an empty desktop directory.
struct LoadCase {
    const char* name;
    bool fileExists;
    std::string content;
    bool desktopKnown;
    // What SaveFolder becomes: "program", "desktop", "empty" or a literal value.
    std::string expected;
};

TEST(SaveFolderTest, LoadPicksTheSettingOrItsFallbacks)
{
    // Section and key are both "a". The fallback order is: no file or no key gives the program
    // directory; a present but empty value gives the desktop, or an empty path when no desktop is
    // known; any other value is used as stored.
    const LoadCase cases[] = {
        {"no settings file: program directory", false, "", true, "program"},
        {"key missing: program directory", true, "[a]\r\nb=1\r\n", true, "program"},
        {"empty value: desktop", true, "[a]\na=", true, "desktop"},
        {"empty value without desktop: empty", true, "[a]\r\na=\r\n", false, "empty"},
        {"stored folder", true, "[a]\r\na=/srv/music\r\n", true, "/srv/music"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case, so no settings file from an earlier case carries over.
        test::FakeSystem system;
        test::FakeDesktop desktop;
        // The desktop is given without a trailing separator, while the "desktop" expectation ends
        // in "/", so the load is expected to add one.
        if (!c.desktopKnown)
            system.desktopDirectory = FilePath();
        else
            system.desktopDirectory =
                FilePath(system.programDirectory.Native() + "/Desk"); // no separator
        if (c.fileExists)
            WriteSettings(system, c.content);

        SaveFolder folder(FindSettingsLocation(system));
        std::vector<FilePath> shown;
        // The display is hooked before loading, so the single write the load makes is recorded.
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });
        LoadSaveFolder(system, ReadIniFile(folder.Settings().file), folder);

        // The literal value is built first and then replaced when it is one of the three tag
        // words.
        FilePath expected(c.expected);
        if (c.expected == "program")
            expected = system.programDirectory;
        else if (c.expected == "desktop")
            expected = FilePath(system.programDirectory.Native() + "/Desk/");
        else if (c.expected == "empty")
            expected = FilePath();
        EXPECT_EQ(folder.Get(), expected);
        // The box shows every write at once.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(), expected);
        // Loading never creates the settings file.
        EXPECT_EQ(std::filesystem::exists(SettingsFile(system)), c.fileExists);
        // Loading must never open the folder browser.
        EXPECT_TRUE(desktop.FolderPrompts().empty());
    }
}

TEST(SaveFolderTest, ChangeStoresTheChosenFolderOrTheDesktopOnCancel)
{
    struct ChangeCase {
        const char* name;
        // An empty answer is how the fake desktop signals a cancel.
        FilePath answer; // folder browser answer; empty = cancel
        bool desktop; // expected: desktop with separator
    };
    const ChangeCase cases[] = {
        {"chosen folder", FilePath("/data/我的音乐"), false},
        {"cancel", FilePath(), true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSystem system;
        test::FakeDesktop desktop;
        desktop.folderBrowserAnswer = c.answer;
        SaveFolder folder(FindSettingsLocation(system));
        std::vector<FilePath> shown;
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });

        ChangeSaveFolder(system, desktop, folder);

        // On cancel the expectation is the fake desktop directory exactly as reported. The
        // assertion below guards against comparing with an empty path, which would hide a failure.
        const FilePath expected = c.desktop ? system.desktopDirectory : c.answer;
        ASSERT_FALSE(expected.IsEmpty());
        EXPECT_EQ(folder.Get(), expected);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(), expected);
        ASSERT_EQ(desktop.FolderPrompts().size(), 1u);
        // The prompt is compared as GBK bytes, not UTF-8.
        EXPECT_EQ(desktop.FolderPrompts().front(), Gbk("请选择要保存的文件夹"));
        // Written on every use, a cancel included, as GBK.
        EXPECT_EQ(ReadIniFile(FilePath(SettingsFile(system))).Value("a", "a", "MISSING"),
                  Utf8ToGbk(expected.Native()));
        // The next start reads the same folder back.
        SaveFolder reloaded(FindSettingsLocation(system));
        // A fresh SaveFolder reads the file the change just wrote, so the round trip goes through
        // disk rather than memory.
        LoadSaveFolder(system, ReadIniFile(reloaded.Settings().file), reloaded);
        EXPECT_EQ(reloaded.Get(), expected);
    }
}

// Linux allows CR and LF in a folder name; stored as it stands, the rest of the name would
// become lines of the settings file at the next start.
TEST(SaveFolderTest, ChangeRefusesAFolderWithALineBreak)
{
    // The first answer carries a whole "[hosts]" section after a newline, and the second ends in a
    // bare CR; both must be refused.
    for (const Text& answer : {Text("/tmp/x\n[hosts]\nplayer=127.0.0.9:1"), Text("/tmp/y\r")}) {
        SCOPED_TRACE(answer);
        test::FakeSystem system;
        test::FakeDesktop desktop;
        // A stored value is loaded first, so the refusal can be checked to keep it both in memory
        // and on disk.
        WriteSettings(system, "[a]\r\na=/srv/music\r\n");
        SaveFolder folder(FindSettingsLocation(system));
        LoadSaveFolder(system, ReadIniFile(folder.Settings().file), folder);
        std::vector<FilePath> shown;
        // The display is hooked after the load, so only writes made by the refused change would be
        // counted, and none are expected.
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });

        desktop.folderBrowserAnswer = FilePath(answer);
        ChangeSaveFolder(system, desktop, folder);

        EXPECT_EQ(folder.Get(), FilePath("/srv/music"));
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(desktop.Messages().size(), 1u);
        EXPECT_EQ(desktop.Messages().front().icon, MessageIcon::Warning);
        SaveFolder reloaded(FindSettingsLocation(system));
        LoadSaveFolder(system, ReadIniFile(reloaded.Settings().file), reloaded);
        EXPECT_EQ(reloaded.Get(), FilePath("/srv/music"));
        // The "none" default proves that no line from the refused name reached the file.
        EXPECT_EQ(ReadIniFile(FilePath(SettingsFile(system))).Value("hosts", "player", "none"),
                  "none");
    }
}

TEST(SaveFolderTest, FolderNamesWithOuterBlanksOrQuotesComeBackUnchanged)
{
    // Outer blanks and surrounding quotes are what INI readers commonly trim, so these names must
    // survive a write and a reload byte for byte.
    for (const Text& answer : {Text("/data/ music "), Text("\"/data/quoted\"")}) {
        SCOPED_TRACE(answer);
        test::FakeSystem system;
        test::FakeDesktop desktop;
        desktop.folderBrowserAnswer = FilePath(answer);
        SaveFolder folder(FindSettingsLocation(system));
        ChangeSaveFolder(system, desktop, folder);
        SaveFolder reloaded(FindSettingsLocation(system));
        LoadSaveFolder(system, ReadIniFile(reloaded.Settings().file), reloaded);
        EXPECT_EQ(reloaded.Get(), FilePath(answer));
    }
}

TEST(SaveFolderTest, ChangeKeepsTheFolderWhenTheSettingsCannotBeWritten)
{
    test::FakeSystem system;
    test::FakeDesktop desktop;
    // The program directory points at a folder that does not exist, so the settings file cannot be
    // created there.
    system.programDirectory = FilePath(system.programDirectory.Native() + "/missing-folder");
    desktop.folderBrowserAnswer = FilePath("/data/music");
    SaveFolder folder(FindSettingsLocation(system));
    ChangeSaveFolder(system, desktop, folder);
    // The choice still holds for this run even though it could not be stored.
    EXPECT_EQ(folder.Get(), FilePath("/data/music"));
}

} // namespace
} // namespace zevo
