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

struct ExpectedLocation {
    std::string folder;
    std::string file;
    std::string defaultFolder;
    bool perUser;
};

struct LocationCase {
    const char* name;
    std::string programDir;
    bool writable;
    std::string configHome;
    std::string userFolder;
    ExpectedLocation expected;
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
        {"CJK names pass unchanged", "/opt/芷檀", false, "/home/用户/.config",
         "/home/用户/音乐",
         {"/home/用户/.config/zevo", "/home/用户/.config/zevo/zevo.ini", "/home/用户/音乐", true}},
        {"names GBK lacks pass unchanged", "/opt/Jörg", false, "/home/jörg/.config",
         "/home/jörg/음악",
         {"/home/jörg/.config/zevo", "/home/jörg/.config/zevo/zevo.ini", "/home/jörg/음악", true}},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsLocation got = ChooseSettingsLocation(
            FilePath(c.programDir), c.writable, FilePath(c.configHome), FilePath(c.userFolder));
        EXPECT_EQ(got.folder.Native(), c.expected.folder);
        EXPECT_EQ(got.file.Native(), c.expected.file);
        EXPECT_EQ(got.defaultFolder.Native(), c.expected.defaultFolder);
        EXPECT_EQ(got.perUser, c.expected.perUser);
    }
}

// A fake runtime that reports what an installed or a portable program would.
class LocatedRuntime : public test::FakeRuntime {
public:
    explicit LocatedRuntime(bool installed) : m_installed(installed)
    {
        configDirectory = Under("/home/.config");
        userFolder = Under("/home/Music");
    }
    bool ProgramDirectoryWritable() override { return !m_installed; }
    FilePath ConfigDirectory() override { return configDirectory; }
    FilePath UserDownloadFolder() override { return userFolder; }

    // A path below the program directory.
    FilePath Under(const std::string& relative) const
    {
        return FilePath(programDirectory.Native() + relative);
    }

    FilePath configDirectory;
    FilePath userFolder;

private:
    bool m_installed;
};

bool Exists(const FilePath& name)
{
    return std::filesystem::exists(name.Native());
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
    runtime.folderBrowserAnswer = runtime.Under("/songs");
    ChangeSaveFolder(runtime, folder);
    const FilePath file(runtime.configDirectory.Native() + "/zevo/zevo.ini");
    EXPECT_EQ(SettingsPath(runtime), file);
    EXPECT_EQ(ReadIniValue(file.Native(), "a", "a", "missing"),
              runtime.folderBrowserAnswer.Native());
    EXPECT_FALSE(Exists(runtime.Under("/zevo.ini")));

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

    runtime.folderBrowserAnswer = runtime.Under("/songs");
    ChangeSaveFolder(runtime, folder);
    EXPECT_EQ(ReadIniValue(runtime.Under("/zevo.ini").Native(), "a", "a", "missing"),
              runtime.folderBrowserAnswer.Native());
    EXPECT_FALSE(Exists(runtime.configDirectory));
}

TEST(SettingsLocationTest, UnusableSettingsBaseIsIgnoredOnChange)
{
    LocatedRuntime runtime(true);
    // A file where the settings base should be: the folder cannot be created.
    std::ofstream(runtime.Under("/blocker").Native()) << "x";
    runtime.configDirectory = runtime.Under("/blocker");

    SaveFolder folder;
    runtime.folderBrowserAnswer = runtime.Under("/songs");
    ChangeSaveFolder(runtime, folder);
    EXPECT_EQ(folder.Get(), runtime.folderBrowserAnswer);  // kept for this run
    EXPECT_TRUE(runtime.Messages().empty());
}

} // namespace
} // namespace zevo
