// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/file_services.h"
#include "core/held_names.h"
#include "core/partial_file.h"
#include "core/song_lock.h"
#include "os/job_threads.h"
#include "os/unique_fd.h"
#include "support/test_files.h"
#include "support/under_shim.h"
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
    FilePath At(const std::string& name) const { return FilePath(PathOf(name)); }

    std::string m_dir;
};

TEST_F(FileServicesTest, WriteWholeFileCases)
{
    struct WriteCase {
        const char* name;
        std::string file; // relative to the test folder; empty = empty name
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
        EXPECT_EQ(test::WriteWholeFile(path, c.bytes), c.ok);
        if (c.ok) {
            EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
            EXPECT_TRUE(PathExists(FilePath(path)));
        } else {
            EXPECT_FALSE(PathExists(FilePath(path)));
        }
    }
}

TEST_F(FileServicesTest, RenameNeverReplacesAnExistingFile)
{
    ASSERT_TRUE(test::WriteWholeFile(PathOf("source"), "new content"));
    ASSERT_TRUE(test::WriteWholeFile(PathOf("target"), "existing content"));

    EXPECT_FALSE(RenameNoReplace(At("source"), At("target")));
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
        ASSERT_TRUE(test::WriteWholeFile(PathOf("source"), "content"));
        EXPECT_EQ(RenameNoReplace(At("source"), At(c.to)), c.ok);
        EXPECT_EQ(PathExists(At("source")), !c.ok);
        if (c.ok) {
            EXPECT_EQ(test::ReadFileBytes(PathOf(c.to)), "content");
        }
        std::filesystem::remove(PathOf(c.to));
    }
    EXPECT_FALSE(RenameNoReplace(At("absent"), At("other")));
    EXPECT_FALSE(RenameNoReplace(FilePath(""), At("other")));
}

TEST_F(FileServicesTest, PathExistsForFilesAndFolders)
{
    EXPECT_TRUE(PathExists(FilePath(m_dir)));
    EXPECT_FALSE(PathExists(At("nothing")));
    EXPECT_FALSE(PathExists(FilePath("")));
}

// Where the file system takes neither renameat2(RENAME_NOREPLACE) nor link, the file is
// copied into a new file created exclusively: it arrives, and nothing is ever replaced.
TEST_F(FileServicesTest, MoveWithoutRenameOrLinkCopiesIntoANewFile)
{
    if (!test::UnderShim()) {
        EXPECT_EQ(test::RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0);
        return;
    }
    // The shim is there: both ways are refused.
    test::WriteFileBytes(PathOf("source"), "content");
    ASSERT_NE(::syscall(SYS_renameat2, AT_FDCWD, PathOf("source").c_str(), AT_FDCWD,
                        PathOf("x").c_str(), 1),
              0);
    ASSERT_NE(::link(PathOf("source").c_str(), PathOf("x").c_str()), 0);
    ASSERT_EQ(errno, EPERM);

    ASSERT_EQ(::chmod(PathOf("source").c_str(), 0640), 0);
    EXPECT_TRUE(RenameNoReplace(At("source"), At("moved")));
    EXPECT_EQ(test::ReadFileBytes(PathOf("moved")), "content");
    EXPECT_FALSE(PathExists(At("source")));
    struct stat info = {};
    ASSERT_EQ(::stat(PathOf("moved").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Taken names stay as they are, a symlink to nowhere included; the source stays.
    test::WriteFileBytes(PathOf("source"), "new");
    test::WriteFileBytes(PathOf("taken"), "old");
    ASSERT_EQ(::symlink("nowhere", PathOf("dangling").c_str()), 0);
    for (const char* name : {"taken", "dangling", "moved"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RenameNoReplace(At("source"), At(name)));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(test::ReadFileBytes(PathOf("source")), "new");
    }
    EXPECT_EQ(test::ReadFileBytes(PathOf("taken")), "old");
    EXPECT_EQ(test::ReadFileBytes(PathOf("moved")), "content");
    EXPECT_FALSE(PathExists(At("nowhere")));
    EXPECT_FALSE(RenameNoReplace(At("source"), At("missing/folder")));
    EXPECT_EQ(test::ReadFileBytes(PathOf("source")), "new");
}

TEST_F(FileServicesTest, NameTakenCountsSymlinksToNowhere)
{
    test::WriteFileBytes(PathOf("file"), "x");
    ASSERT_EQ(::symlink("nowhere", PathOf("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", PathOf("loop").c_str()), 0);
    EXPECT_TRUE(NameTaken(At("file")));
    EXPECT_TRUE(NameTaken(At("dangling")));
    EXPECT_TRUE(NameTaken(At("loop")));
    EXPECT_FALSE(PathExists(At("dangling"))) << "what stat says";
    EXPECT_FALSE(NameTaken(At("free")));
    EXPECT_FALSE(NameTaken(FilePath("")));
}

// Whatever sits at a partial file's name (a file, a symlink to nowhere or to itself, a
// folder), the next number is taken; a thousand and more of them do not run it out.
TEST_F(FileServicesTest, PartialFileTakesTheNextFreeNameAndHoldsALock)
{
    for (int number = 1; number <= 1200; ++number) {
        const std::string path = PathOf(test::PartialName(number));
        switch (number % 4) {
        case 0:
            test::WriteFileBytes(path, "leftover");
            break;
        case 1:
            ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
            break;
        case 2:
            ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0);
            break;
        default:
            std::filesystem::create_directory(path);
            break;
        }
    }
    {
        PartialFile partial((FilePath(m_dir)));
        ASSERT_TRUE(partial.Valid());
        EXPECT_EQ(partial.Path(), At(test::PartialName(1201)));
        // Another open of it finds it locked.
        const int other = ::open(partial.Path().CStr(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
        // Held files are not stale.
        RemoveStalePartialFiles(FilePath(m_dir));
        EXPECT_TRUE(PathExists(partial.Path()));
    }
    EXPECT_FALSE(PathExists(At(test::PartialName(1201)))) << "removed unless kept";

    // The clean-up took the unheld leftovers (every fourth name): 4 is free again.
    PartialFile kept((FilePath(m_dir)));
    ASSERT_TRUE(kept.Valid());
    EXPECT_EQ(kept.Path(), At(test::PartialName(4)));
    kept.Keep();
    EXPECT_TRUE(PathExists(At(test::PartialName(4))));
    EXPECT_FALSE(PartialFile(FilePath(m_dir + "/missing")).Valid());
}

// Partial files nobody holds are leftovers of a killed run and go; held ones, symlinks and
// files that only look alike stay.
TEST_F(FileServicesTest, StalePartialFilesGoHeldOnesStay)
{
    for (int number = 1; number <= 1100; ++number)
        test::WriteFileBytes(PathOf(test::PartialName(number)), "leftover");
    const int held = ::open(PathOf(test::PartialName(7)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    test::WriteFileBytes(PathOf("target"), "keep me");
    ASSERT_EQ(::symlink(PathOf("target").c_str(), PathOf(test::PartialName(2000)).c_str()), 0);
    for (const char* name :
         {".zevo-download-.part", ".zevo-download-1x.part", "zevo-download-1.part",
          ".zevo-download-3.part.mp3", "song.mp3",
          // Numbers zevo never gives: a leading zero, past its range.
          ".zevo-download-08.part", ".zevo-download-0.part", ".zevo-download-2147483647.part",
          ".zevo-download-99999999999999999999.part",
          // Lock names zevo never makes.
          ".zevo-song-0123456789ABCDEF.lock", ".zevo-song-0123.lock",
          ".zevo-song-0123456789abcdef.lock.mp3"})
        test::WriteFileBytes(PathOf(name), "other");
    // The last number zevo gives, and a song lock nobody holds: leftovers.
    test::WriteFileBytes(PathOf(".zevo-download-2147483646.part"), "leftover");
    test::WriteFileBytes(PathOf(".zevo-song-0123456789abcdef.lock"), "");
    // A song lock this process holds stays.
    const SongLock lock(FilePath(m_dir), At("Singer - Song.mp3"));
    ASSERT_TRUE(lock.Held());

    RemoveStalePartialFiles(FilePath(m_dir));

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{".zevo-download-.part",
                                      ".zevo-download-0.part",
                                      ".zevo-download-08.part",
                                      ".zevo-download-1x.part",
                                      ".zevo-download-2000.part",
                                      ".zevo-download-2147483647.part",
                                      ".zevo-download-3.part.mp3",
                                      ".zevo-download-7.part",
                                      ".zevo-download-99999999999999999999.part",
                                      ".zevo-song-0123.lock",
                                      ".zevo-song-0123456789ABCDEF.lock",
                                      ".zevo-song-0123456789abcdef.lock.mp3",
                                      SongLockName("Singer - Song.mp3"),
                                      "song.mp3",
                                      "target",
                                      "zevo-download-1.part"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(test::ReadFileBytes(PathOf("target")), "keep me");
    ::close(held);
}

// Once a finished song moves to its own name, its hidden name is free for another download
// at once: a signal arriving before the move is done with must not take that newcomer's
// file with it. Until the move, the hidden file goes with the signal.
TEST_F(FileServicesTest, SignalCleanUpTakesOnlyTheFileItHolds)
{
    PartialFile moved((FilePath(m_dir)));
    PartialFile staying((FilePath(m_dir)));
    ASSERT_TRUE(moved.Valid() && staying.Valid());
    const std::string hidden = moved.Path().Native();
    ASSERT_EQ(::rename(hidden.c_str(), PathOf("song.mp3").c_str()), 0);
    test::WriteFileBytes(hidden, "another download");

    RemoveHeldPartialFiles();

    EXPECT_EQ(test::ReadFileBytes(hidden), "another download");
    EXPECT_FALSE(std::filesystem::exists(staying.Path().Native()));
    moved.Keep();
    staying.Keep();
}

// The clean-up reaches a held file through the folder it was made in, also when that folder
// has been renamed since (the music tidied up during a download).
TEST_F(FileServicesTest, SignalCleanUpFollowsARenamedFolder)
{
    std::filesystem::create_directory(PathOf("songs"));
    PartialFile partial(At("songs"));
    ASSERT_TRUE(partial.Valid());
    const std::string name = partial.Path().LastName().Native();
    ASSERT_EQ(::rename(PathOf("songs").c_str(), PathOf("renamed").c_str()), 0);

    RemoveHeldPartialFiles();

    EXPECT_FALSE(std::filesystem::exists(PathOf("renamed/" + name)));
    partial.Keep();
}

// A file this process holds is held whichever spelling of its folder a clean-up reads it
// by: where locks are per process (NFS), the lock alone would not keep it from being taken
// for a leftover.
TEST_F(FileServicesTest, HeldNamesAreKnownByTheirFolderNotItsSpelling)
{
    std::filesystem::create_directory(PathOf("songs"));
    ASSERT_EQ(::symlink("songs", PathOf("link").c_str()), 0);
    PartialFile partial(FilePath(PathOf("songs") + "/"));
    ASSERT_TRUE(partial.Valid());
    const std::string name = partial.Path().LastName().Native();
    for (const char* spelling : {"songs", "songs/", "link", "link/../songs"}) {
        SCOPED_TRACE(spelling);
        const UniqueFd dir(::open(PathOf(spelling).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(dir.Get(), 0);
        EXPECT_TRUE(HeldHere(dir.Get(), name.c_str()));
        EXPECT_FALSE(HeldHere(dir.Get(), test::PartialName(99).c_str()));
    }
    const UniqueFd other(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_FALSE(HeldHere(other.Get(), name.c_str())) << "the same name in another folder";
}

} // namespace
} // namespace zevo

namespace zevo {
namespace {

// A download waiting for its song's lock gives up when its job is cancelled: whether a
// download of this process holds the song, or another process does (its file lock).
TEST_F(FileServicesTest, ASongLocksWaitEndsWithItsJobsCancel)
{
    for (const bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "another process holds the song" : "this process does");
        std::optional<SongLock> held;
        std::optional<UniqueFd> otherHolder;
        if (otherProcess) {
            // A lock of another open file description waits as another process's does.
            otherHolder.emplace(::open(PathOf(SongLockName("Singer - Song.mp3")).c_str(),
                                       O_RDWR | O_CREAT | O_CLOEXEC, 0644));
            ASSERT_GE(otherHolder->Get(), 0);
            ASSERT_EQ(::flock(otherHolder->Get(), LOCK_EX), 0);
        } else {
            held.emplace(FilePath(m_dir), At("Singer - Song.mp3"));
            ASSERT_TRUE(held->Held());
        }
        std::atomic<bool> ended{false};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> gotIt{true};
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start([&] {
            const SongLock waiting(FilePath(m_dir), At("Singer - Song.mp3"));
            cancelled = waiting.Cancelled();
            gotIt = waiting.Held();
            ended = true;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(ended.load()) << "the lock is held: the download waits";
        jobs.CancelAll();
        jobs.JoinAll();
        EXPECT_TRUE(cancelled.load());
        EXPECT_FALSE(gotIt.load());
        // The holder still holds the song; once it lets go, the next download gets it.
        held.reset();
        otherHolder.reset();
        const SongLock next(FilePath(m_dir), At("Singer - Song.mp3"));
        EXPECT_TRUE(next.Held());
        EXPECT_FALSE(next.Cancelled());
    }
}

} // namespace
} // namespace zevo
