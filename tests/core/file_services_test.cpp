#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_services.h"
#include "support/test_files.h"
#include "text/gbk.h"

namespace zevo {
namespace {

class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::MakeTemporaryDirectory("zevo-files-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

TEST_F(FileServicesTest, WriteWholeFileCases)
{
    struct WriteCase {
        const char* name;
        std::string file;   // relative to the test folder; empty = empty name
        std::string before; // existing content, or "-" for none
        Bytes bytes;
        bool ok;
    };
    const Bytes binary("a\0b\0\xff", 5);
    const WriteCase cases[] = {
        {"new file", "new.bin", "-", binary, true},
        {"empty bytes create an empty file", "empty.bin", "-", "", true},
        {"existing file is emptied first", "old.bin", "a much longer previous content", "xy", true},
        {"GBK file name", GbkToUtf8(Gbk("歌手 - 歌曲.mp3")), "-", "mp3", true},
        {"missing folder", "missing/x.bin", "-", "x", false},
        {"empty name", "", "-", "x", false},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.file.empty() ? std::string() : PathOf(c.file);
        if (c.before != "-") {
            std::ofstream out(path, std::ios::binary);
            out << c.before;
        }
        EXPECT_EQ(WriteWholeFile(path, c.bytes), c.ok);
        if (c.ok) {
            EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
            EXPECT_TRUE(PathExistsOnDisk(path));
        } else {
            EXPECT_FALSE(PathExistsOnDisk(path));
        }
    }
}

TEST_F(FileServicesTest, RenameNeverReplacesAnExistingFile)
{
    ASSERT_TRUE(WriteWholeFile(PathOf("source"), "new content"));
    ASSERT_TRUE(WriteWholeFile(PathOf("target"), "existing content"));

    EXPECT_FALSE(RenameNoReplace(PathOf("source"), PathOf("target")));
    EXPECT_EQ(test::ReadFileBytes(PathOf("target")), "existing content");
    EXPECT_EQ(test::ReadFileBytes(PathOf("source")), "new content");
}

TEST_F(FileServicesTest, RenameCases)
{
    struct RenameCase {
        const char* name;
        std::string to;
        bool ok;
    };
    const RenameCase cases[] = {
        {"free name", "moved.mp3", true},
        {"GBK name", GbkToUtf8(Gbk("歌手 - 歌名.mp3")), true},
        {"folder missing", "nowhere/moved.mp3", false},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(PathOf("source"), "content"));
        EXPECT_EQ(RenameNoReplace(PathOf("source"), PathOf(c.to)), c.ok);
        EXPECT_EQ(PathExistsOnDisk(PathOf("source")), !c.ok);
        if (c.ok) {
            EXPECT_EQ(test::ReadFileBytes(PathOf(c.to)), "content");
        }
        std::filesystem::remove(PathOf(c.to));
    }
    EXPECT_FALSE(RenameNoReplace(PathOf("absent"), PathOf("other")));
    EXPECT_FALSE(RenameNoReplace("", PathOf("other")));
}

TEST_F(FileServicesTest, PathExistsForFilesAndFolders)
{
    EXPECT_TRUE(PathExistsOnDisk(m_dir));
    EXPECT_FALSE(PathExistsOnDisk(PathOf("nothing")));
    EXPECT_FALSE(PathExistsOnDisk(""));
}

} // namespace
} // namespace zevo
