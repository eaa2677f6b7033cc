#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "core/save_folder.h"
#include "support/fake_runtime.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

std::string SettingsFile(test::FakeRuntime& runtime)
{
    return runtime.programDirectory.Native() + "/zevo.ini";
}

void WriteSettings(test::FakeRuntime& runtime, const std::string& content)
{
    std::ofstream out(SettingsFile(runtime), std::ios::binary);
    out << content;
}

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
    const LoadCase cases[] = {
        {"no settings file: program directory", false, "", true, "program"},
        {"key missing: program directory", true, "[a]\r\nb=1\r\n", true, "program"},
        {"empty value: desktop", true, "[a]\na=", true, "desktop"},
        {"empty value without desktop: empty", true, "[a]\r\na=\r\n", false, "empty"},
        {"stored folder", true, "[a]\r\na=/srv/music\r\n", true, "/srv/music"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeRuntime runtime;
        if (!c.desktopKnown)
            runtime.desktopDirectory = FilePath();
        else
            runtime.desktopDirectory = FilePath(runtime.programDirectory.Native() + "/Desk");  // no separator
        if (c.fileExists)
            WriteSettings(runtime, c.content);

        SaveFolder folder;
        std::vector<FilePath> shown;
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });
        LoadSaveFolder(runtime, folder);

        FilePath expected(c.expected);
        if (c.expected == "program")
            expected = runtime.programDirectory;
        else if (c.expected == "desktop")
            expected = FilePath(runtime.programDirectory.Native() + "/Desk/");
        else if (c.expected == "empty")
            expected = FilePath();
        EXPECT_EQ(folder.Get(), expected);
        // The box shows every write at once.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(), expected);
        // Loading never creates the settings file.
        EXPECT_EQ(std::filesystem::exists(SettingsFile(runtime)), c.fileExists);
        EXPECT_TRUE(runtime.FolderPrompts().empty());
    }
}

TEST(SaveFolderTest, ChangeStoresTheChosenFolderOrTheDesktopOnCancel)
{
    struct ChangeCase {
        const char* name;
        FilePath answer;  // folder browser answer; empty = cancel
        bool desktop;     // expected: desktop with separator
    };
    const ChangeCase cases[] = {
        {"chosen folder", FilePath("/data/我的音乐"), false},
        {"cancel", FilePath(), true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeRuntime runtime;
        runtime.folderBrowserAnswer = c.answer;
        SaveFolder folder;
        std::vector<FilePath> shown;
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });

        ChangeSaveFolder(runtime, folder);

        const FilePath expected = c.desktop ? runtime.desktopDirectory : c.answer;
        ASSERT_FALSE(expected.IsEmpty());
        EXPECT_EQ(folder.Get(), expected);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(), expected);
        ASSERT_EQ(runtime.FolderPrompts().size(), 1u);
        EXPECT_EQ(runtime.FolderPrompts().front(), Gbk("请选择要保存的文件夹"));
        // Written on every use, a cancel included, as GBK.
        EXPECT_EQ(ReadIniValue(SettingsFile(runtime), "a", "a", "MISSING"),
                  Utf8ToGbk(expected.Native()));
        // The next start reads the same folder back.
        SaveFolder reloaded;
        LoadSaveFolder(runtime, reloaded);
        EXPECT_EQ(reloaded.Get(), expected);
    }
}

// Linux allows CR and LF in a folder name; stored as it stands, the rest of the name would
// become lines of the settings file at the next start.
TEST(SaveFolderTest, ChangeRefusesAFolderWithALineBreak)
{
    for (const Text& answer : {Text("/tmp/x\n[hosts]\nplayer=127.0.0.9:1"), Text("/tmp/y\r")}) {
        SCOPED_TRACE(answer);
        test::FakeRuntime runtime;
        WriteSettings(runtime, "[a]\r\na=/srv/music\r\n");
        SaveFolder folder;
        LoadSaveFolder(runtime, folder);
        std::vector<FilePath> shown;
        folder.SetDisplay([&shown](const FilePath& path) { shown.push_back(path); });

        runtime.folderBrowserAnswer = FilePath(answer);
        ChangeSaveFolder(runtime, folder);

        EXPECT_EQ(folder.Get(), FilePath("/srv/music"));
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(runtime.Messages().size(), 1u);
        EXPECT_EQ(runtime.Messages().front().icon, kIconWarning);
        SaveFolder reloaded;
        LoadSaveFolder(runtime, reloaded);
        EXPECT_EQ(reloaded.Get(), FilePath("/srv/music"));
        EXPECT_EQ(ReadIniValue(SettingsFile(runtime), "hosts", "player", "none"), "none");
    }
}

TEST(SaveFolderTest, FolderNamesWithOuterBlanksOrQuotesComeBackUnchanged)
{
    for (const Text& answer : {Text("/data/ music "), Text("\"/data/quoted\"")}) {
        SCOPED_TRACE(answer);
        test::FakeRuntime runtime;
        runtime.folderBrowserAnswer = FilePath(answer);
        SaveFolder folder;
        ChangeSaveFolder(runtime, folder);
        SaveFolder reloaded;
        LoadSaveFolder(runtime, reloaded);
        EXPECT_EQ(reloaded.Get(), FilePath(answer));
    }
}

TEST(SaveFolderTest, ChangeKeepsTheFolderWhenTheSettingsCannotBeWritten)
{
    test::FakeRuntime runtime;
    runtime.programDirectory = FilePath(runtime.programDirectory.Native() + "/missing-folder");
    runtime.folderBrowserAnswer = FilePath("/data/music");
    SaveFolder folder;
    ChangeSaveFolder(runtime, folder);
    EXPECT_EQ(folder.Get(), FilePath("/data/music"));
}

} // namespace
} // namespace zevo
