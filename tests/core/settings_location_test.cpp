// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Portable and installed programs keep their settings file in different places.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "core/save_folder.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "text/gbk.h"

namespace zevo {
namespace {

struct ExpectedLocation {
    std::string folder;
    std::string file;
    std::string defaultFolder;
    bool perUser;
};

struct LocationCase {
    const char* name;
    std::string programDir;
    bool portable;
    std::string configHome;
    std::string userFolder;
    ExpectedLocation expected;
};

TEST(SettingsLocationTest, ChoosesBesideTheProgramOrPerUser)
{
    const LocationCase cases[] = {
        {"portable",
         "/opt/zevo",
         true,
         "/home/u/.config",
         "/home/u/Music",
         {"/opt/zevo", "/opt/zevo/zevo.ini", "/opt/zevo", false}},
        {"installed",
         "/usr/bin",
         false,
         "/home/u/.config",
         "/home/u/Music",
         {"/home/u/.config/zevo", "/home/u/.config/zevo/zevo.ini", "/home/u/Music", true}},
        {"installed, trailing separators dropped",
         "/usr/bin/",
         false,
         "/home/u/.config//",
         "/home/u/Music/",
         {"/home/u/.config/zevo", "/home/u/.config/zevo/zevo.ini", "/home/u/Music", true}},
        {"installed without a user folder: program directory",
         "/usr/bin",
         false,
         "/cfg",
         "",
         {"/cfg/zevo", "/cfg/zevo/zevo.ini", "/usr/bin", true}},
        {"no settings base known: stays portable",
         "/usr/bin",
         false,
         "",
         "/home/u/Music",
         {"/usr/bin", "/usr/bin/zevo.ini", "/usr/bin", false}},
        {"settings base at the root",
         "/usr/bin",
         false,
         "/",
         "/m",
         {"/zevo", "/zevo/zevo.ini", "/m", true}},
        {"program at the root", "/", true, "/cfg", "/m", {"/", "/zevo.ini", "/", false}},
        {"CJK names pass unchanged",
         "/opt/芷檀",
         false,
         "/home/用户/.config",
         "/home/用户/音乐",
         {"/home/用户/.config/zevo", "/home/用户/.config/zevo/zevo.ini", "/home/用户/音乐", true}},
        {"names GBK lacks pass unchanged",
         "/opt/Jörg",
         false,
         "/home/jörg/.config",
         "/home/jörg/음악",
         {"/home/jörg/.config/zevo", "/home/jörg/.config/zevo/zevo.ini", "/home/jörg/음악", true}},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsLocation got = ChooseSettingsLocation(
            FilePath(c.programDir), c.portable, FilePath(c.configHome), FilePath(c.userFolder));
        EXPECT_EQ(got.folder.Native(), c.expected.folder);
        EXPECT_EQ(got.file.Native(), c.expected.file);
        EXPECT_EQ(got.defaultFolder.Native(), c.expected.defaultFolder);
        EXPECT_EQ(got.perUser, c.expected.perUser);
    }
}

// Fake system services that report what an installed or a portable program would, and
// count the questions about where the program and the user's folders are.
class LocatedSystem : public test::FakeSystem {
public:
    explicit LocatedSystem(bool isInstalled) : installed(isInstalled)
    {
        configDirectory = Under("/home/.config");
        userFolder = Under("/home/Music");
    }
    FilePath ProgramDirectory() override
    {
        ++locationQuestions;
        return FakeSystem::ProgramDirectory();
    }
    bool ProgramIsPortable() override
    {
        ++locationQuestions;
        return !installed;
    }
    FilePath ConfigDirectory() override
    {
        ++locationQuestions;
        return configDirectory;
    }
    FilePath UserDownloadFolder() override
    {
        ++locationQuestions;
        return userFolder;
    }

    // A path below the program directory.
    FilePath Under(const std::string& relative) const
    {
        return FilePath(programDirectory.Native() + relative);
    }

    bool installed;
    FilePath configDirectory;
    FilePath userFolder;
    int locationQuestions = 0;
};

bool Exists(const FilePath& name)
{
    return std::filesystem::exists(name.Native());
}

TEST(SettingsLocationTest, InstalledProgramStoresItsFolderPerUser)
{
    LocatedSystem system(true);
    test::FakeDesktop desktop;
    SaveFolder folder(FindSettingsLocation(system));

    // First start: the user's music folder, and nothing written anywhere.
    LoadSaveFolder(system, ReadIniFile(folder.Settings().file), folder);
    EXPECT_EQ(folder.Get(), system.userFolder);
    EXPECT_FALSE(Exists(system.configDirectory));

    // The first change creates <config>/zevo/zevo.ini, never a file beside the program.
    desktop.folderBrowserAnswer = system.Under("/songs");
    ChangeSaveFolder(system, desktop, folder);
    const FilePath file(system.configDirectory.Native() + "/zevo/zevo.ini");
    EXPECT_EQ(FindSettingsLocation(system).file, file);
    EXPECT_EQ(ReadIniFile(file).Value("a", "a", "missing"), desktop.folderBrowserAnswer.Native());
    EXPECT_FALSE(Exists(system.Under("/zevo.ini")));

    // The next start reads it back.
    SaveFolder again(FindSettingsLocation(system));
    LoadSaveFolder(system, ReadIniFile(again.Settings().file), again);
    EXPECT_EQ(again.Get(), desktop.folderBrowserAnswer);
}

TEST(SettingsLocationTest, PortableProgramKeepsItsFileBesideIt)
{
    LocatedSystem system(false);
    test::FakeDesktop desktop;
    SaveFolder folder(FindSettingsLocation(system));
    LoadSaveFolder(system, ReadIniFile(folder.Settings().file), folder);
    EXPECT_EQ(folder.Get(), system.programDirectory);

    desktop.folderBrowserAnswer = system.Under("/songs");
    ChangeSaveFolder(system, desktop, folder);
    EXPECT_EQ(ReadIniFile(system.Under("/zevo.ini")).Value("a", "a", "missing"),
              desktop.folderBrowserAnswer.Native());
    EXPECT_FALSE(Exists(system.configDirectory));
}

// Where the settings live is found once, at start: the program does not move while it runs,
// and neither changing nor loading the folder asks the system again (links, access rights
// and the user's folder list are read once). Changes go to the file the start found, even
// when what the system would report has changed meanwhile.
TEST(SettingsLocationTest, TheLocationFoundAtStartHoldsForTheWholeRun)
{
    LocatedSystem system(false);
    test::FakeDesktop desktop;
    SaveFolder folder(FindSettingsLocation(system));
    const int asked = system.locationQuestions;
    system.installed = true; // its folder made read-only meanwhile, say

    for (const char* chosen : {"/songs", "/more songs"}) {
        desktop.folderBrowserAnswer = system.Under(chosen);
        ChangeSaveFolder(system, desktop, folder);
        LoadSaveFolder(system, ReadIniFile(folder.Settings().file), folder);
        EXPECT_EQ(folder.Get(), desktop.folderBrowserAnswer) << "read back where it was stored";
    }
    EXPECT_EQ(system.locationQuestions, asked);
    EXPECT_EQ(folder.Settings().file, system.Under("/zevo.ini"));
    EXPECT_FALSE(Exists(system.configDirectory));
}

TEST(SettingsLocationTest, UnusableSettingsBaseIsIgnoredOnChange)
{
    LocatedSystem system(true);
    test::FakeDesktop desktop;
    // A file where the settings base should be: the folder cannot be created.
    std::ofstream(system.Under("/blocker").Native()) << "x";
    system.configDirectory = system.Under("/blocker");

    SaveFolder folder(FindSettingsLocation(system));
    desktop.folderBrowserAnswer = system.Under("/songs");
    ChangeSaveFolder(system, desktop, folder);
    EXPECT_EQ(folder.Get(), desktop.folderBrowserAnswer); // kept for this run
    EXPECT_TRUE(desktop.Messages().empty());
}

} // namespace
} // namespace zevo
