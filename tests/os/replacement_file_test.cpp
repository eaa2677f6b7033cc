// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <sys/random.h>
#include <sys/stat.h>

#include "os/replacement_file.h"
#include "os/unique_fd.h"
#include "support/test_files.h"
#include "support/under_shim.h"

namespace zevo {
namespace {

class ReplacementFileTest : public ::testing::Test {
protected:
    // The names in the folder, the target's included.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    static bool Write(ReplacementFile& file, const std::string& bytes)
    {
        return file.Fd() >= 0 && WriteAll(file.Fd(), bytes.data(), bytes.size());
    }

    test::ScratchFolder m_folder{"zevo-replace-"};
    const std::string m_dir = m_folder.Path();
    const std::string m_file = m_dir + "/settings.ini";
};

TEST_F(ReplacementFileTest, ReplacesTheFileWithTheWholeNewContent)
{
    test::WriteFileBytes(m_file, "old content, longer than the new one");
    {
        ReplacementFile file(FilePath(m_file), ".zevo-test-", 0666);
        ASSERT_TRUE(Write(file, "new"));
        // Until then the old file is there as it was.
        EXPECT_EQ(test::ReadFileBytes(m_file), "old content, longer than the new one");
        EXPECT_EQ(Names().size(), 2u);
        ASSERT_TRUE(file.Replace());
    }
    EXPECT_EQ(test::ReadFileBytes(m_file), "new");
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
}

TEST_F(ReplacementFileTest, NotReplacedLeavesTheFileAndNothingBeside)
{
    test::WriteFileBytes(m_file, "old");
    {
        ReplacementFile file(FilePath(m_file), ".zevo-test-", 0666);
        ASSERT_TRUE(Write(file, "half written"));
    }
    EXPECT_EQ(test::ReadFileBytes(m_file), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
}

// The sibling lies in the target's folder under the prefix and a name no one can know in
// advance: two at once never share one.
TEST_F(ReplacementFileTest, EachSiblingHasANameOfItsOwn)
{
    ReplacementFile first(FilePath(m_file), ".zevo-test-", 0600);
    ReplacementFile second(FilePath(m_file), ".zevo-test-", 0600);
    ASSERT_GE(first.Fd(), 0);
    ASSERT_GE(second.Fd(), 0);
    EXPECT_NE(first.Name(), second.Name());
    for (const FilePath& name : {first.Name(), second.Name()}) {
        EXPECT_EQ(std::filesystem::path(name.Native()).parent_path(), std::filesystem::path(m_dir));
        const std::string leaf = std::filesystem::path(name.Native()).filename().string();
        EXPECT_TRUE(leaf.starts_with(".zevo-test-")) << leaf;
        EXPECT_EQ(leaf.size(), std::string(".zevo-test-").size() + 6) << leaf;
    }
}

// Without getrandom (old kernels, filtering sandboxes) files are still replaced, each
// sibling under a name of its own.
TEST_F(ReplacementFileTest, ReplacesWhereGetrandomIsMissing)
{
    if (!test::UnderShim()) {
        ::setenv("ZEVO_SHIM_NO_GETRANDOM", "1", 1);
        EXPECT_EQ(test::RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        ::unsetenv("ZEVO_SHIM_NO_GETRANDOM");
        return;
    }
    unsigned char probe[1];
    ASSERT_LT(::getrandom(probe, sizeof probe, 0), 0) << "the shim is not in place";
    test::WriteFileBytes(m_file, "old");
    ReplacementFile first(FilePath(m_file), ".zevo-test-", 0666);
    ReplacementFile second(FilePath(m_file), ".zevo-test-", 0666);
    ASSERT_TRUE(Write(first, "new"));
    ASSERT_GE(second.Fd(), 0);
    EXPECT_NE(first.Name(), second.Name());
    ASSERT_TRUE(first.Replace());
    EXPECT_EQ(test::ReadFileBytes(m_file), "new");
}

// The mode is the one asked for, less the umask, as for any newly created file.
TEST_F(ReplacementFileTest, CreatesWithTheModeLessTheUmask)
{
    const mode_t saved = ::umask(027);
    {
        ReplacementFile file(FilePath(m_file), ".zevo-test-", 0666);
        ASSERT_TRUE(Write(file, "x"));
        ASSERT_TRUE(file.Replace());
    }
    ::umask(saved);
    struct stat info = {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ReplacementFileTest, MissingFolderFailsWithoutAFile)
{
    const std::string target = m_dir + "/missing/settings.ini";
    ReplacementFile file(FilePath(target), ".zevo-test-", 0666);
    EXPECT_LT(file.Fd(), 0);
    EXPECT_TRUE(file.Name().IsEmpty());
    EXPECT_FALSE(file.Replace());
    EXPECT_TRUE(Names().empty());
}

// A target that cannot be replaced (a folder stands there) fails, and the sibling goes.
TEST_F(ReplacementFileTest, FailedRenameRemovesTheSibling)
{
    std::filesystem::create_directories(m_file + "/inside");
    {
        ReplacementFile file(FilePath(m_file), ".zevo-test-", 0666);
        ASSERT_TRUE(Write(file, "x"));
        EXPECT_FALSE(file.Replace());
    }
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
    EXPECT_TRUE(std::filesystem::is_directory(m_file));
}

} // namespace
} // namespace zevo

namespace zevo {
namespace {

// A device that reports a failed sync (EIO) has not stored the new content: the replacement
// is no success, and the old file stays as it was, with nothing beside it.
TEST_F(ReplacementFileTest, AFailingSyncIsNoReplacement)
{
    if (!test::UnderShim()) {
        ::setenv("ZEVO_SHIM_FAIL_SYNC", "1", 1);
        EXPECT_EQ(test::RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        ::unsetenv("ZEVO_SHIM_FAIL_SYNC");
        return;
    }
    test::WriteFileBytes(m_file, "old");
    {
        ReplacementFile file(FilePath(m_file), ".zevo-test-", 0666);
        ASSERT_TRUE(Write(file, "new"));
        EXPECT_FALSE(file.Replace());
    }
    EXPECT_EQ(test::ReadFileBytes(m_file), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
}

} // namespace
} // namespace zevo
