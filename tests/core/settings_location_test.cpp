// Portable and installed programs keep their settings file in different places.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "core/save_folder.h"
#include "support/fake_runtime.h"
#include "text/gbk.h"

namespace zevo {
namespace {

struct LocationCase {
    const char* name;
    Text programDir;
    bool writable;
    Text configHome;
    Text userFolder;
    SettingsLocation expected;
};

TEST(SettingsLocationTest, ChoosesBesideTheProgramOrPerUser)
{
    const LocationCase cases[] = {
        {"portable", "/opt/zevo", true, "/home/u/.config", "/home/u/Music",
         {"/opt/zevo", "/opt/zevo/zevo.ini", "/opt/zevo", false}},
        {"installed", "/usr/bin", false, "/home/u/.config", "/home/u/Music",
         {"/home/u/.config/zevo", "/home/u/.config/zevo/zevo.ini", "/home/u/Music", true}},
        {"installed, trailing separators dropped", "/usr/bin/", false, "/home/u/.config//",
         "/home/u/Music/", {"/home/u/.config/zevo", "/home/u/.config/zevo/zevo.ini",
                            "/home/u/Music", true}},
        {"installed without a user folder: program directory", "/usr/bin", false, "/cfg", "",
         {"/cfg/zevo", "/cfg/zevo/zevo.ini", "/usr/bin", true}},
        {"no settings base known: stays portable", "/usr/bin", false, "", "/home/u/Music",
         {"/usr/bin", "/usr/bin/zevo.ini", "/usr/bin", false}},
        {"settings base at the root", "/usr/bin", false, "/", "/m",
         {"/zevo", "/zevo/zevo.ini", "/m", true}},
        {"program at the root", "/", true, "/cfg", "/m", {"/", "/zevo.ini", "/", false}},
        {"GBK names pass unchanged", Gbk("/opt/芷檀"), false, Gbk("/home/用户/.config"),
         Gbk("/home/用户/音乐"),
         {Gbk("/home/用户/.config/zevo"), Gbk("/home/用户/.config/zevo/zevo.ini"),
          Gbk("/home/用户/音乐"), true}},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsLocation got =
            ChooseSettingsLocation(c.programDir, c.writable, c.configHome, c.userFolder);
        EXPECT_EQ(got.folder, c.expected.folder);
        EXPECT_EQ(got.file, c.expected.file);
        EXPECT_EQ(got.defaultFolder, c.expected.defaultFolder);
        EXPECT_EQ(got.perUser, c.expected.perUser);
    }
}

// A fake runtime that reports what an installed or a portable program would.
class LocatedRuntime : public test::FakeRuntime {
public:
    explicit LocatedRuntime(bool installed) : m_installed(installed)
    {
        configDirectory = programDirectory + "/home/.config";
        userFolder = programDirectory + "/home/Music";
    }
    bool ProgramDirectoryWritable() override { return !m_installed; }
    Text ConfigDirectory() override { return configDirectory; }
    Text UserDownloadFolder() override { return userFolder; }

    Text configDirectory;
    Text userFolder;

private:
    bool m_installed;
};

bool Exists(const Text& name)
{
    return std::filesystem::exists(FileSystemName(name));
}

TEST(SettingsLocationTest, InstalledProgramStoresItsFolderPerUser)
{
    LocatedRuntime runtime(true);
    SaveFolder folder;

    // First start: the user's music folder, and nothing written anywhere.
    LoadSaveFolder(runtime, folder);
    EXPECT_EQ(folder.Get(), runtime.userFolder);
    EXPECT_FALSE(Exists(runtime.configDirectory));

    // The first change creates <config>/zevo/zevo.ini, never a file beside the program.
    runtime.folderBrowserAnswer = runtime.programDirectory + "/songs";
    ChangeSaveFolder(runtime, folder);
    const Text file = runtime.configDirectory + "/zevo/zevo.ini";
    EXPECT_EQ(SettingsPath(runtime), file);
    EXPECT_EQ(ReadIniValue(FileSystemName(file), "a", "a", "missing"), runtime.folderBrowserAnswer);
    EXPECT_FALSE(Exists(runtime.programDirectory + "/zevo.ini"));

    // The next start reads it back.
    SaveFolder again;
    LoadSaveFolder(runtime, again);
    EXPECT_EQ(again.Get(), runtime.folderBrowserAnswer);
}

TEST(SettingsLocationTest, PortableProgramKeepsItsFileBesideIt)
{
    LocatedRuntime runtime(false);
    SaveFolder folder;
    LoadSaveFolder(runtime, folder);
    EXPECT_EQ(folder.Get(), runtime.programDirectory);

    runtime.folderBrowserAnswer = runtime.programDirectory + "/songs";
    ChangeSaveFolder(runtime, folder);
    EXPECT_EQ(ReadIniValue(FileSystemName(runtime.programDirectory + "/zevo.ini"), "a", "a",
                           "missing"),
              runtime.folderBrowserAnswer);
    EXPECT_FALSE(Exists(runtime.configDirectory));
}

TEST(SettingsLocationTest, UnusableSettingsBaseIsIgnoredOnChange)
{
    LocatedRuntime runtime(true);
    // A file where the settings base should be: the folder cannot be created.
    std::ofstream(FileSystemName(runtime.programDirectory + "/blocker")) << "x";
    runtime.configDirectory = runtime.programDirectory + "/blocker";

    SaveFolder folder;
    runtime.folderBrowserAnswer = runtime.programDirectory + "/songs";
    ChangeSaveFolder(runtime, folder);
    EXPECT_EQ(folder.Get(), runtime.folderBrowserAnswer);  // kept for this run
    EXPECT_TRUE(runtime.Messages().empty());
}

} // namespace
} // namespace zevo
