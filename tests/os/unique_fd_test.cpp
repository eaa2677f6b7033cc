// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "os/unique_fd.h"
#include "support/test_files.h"

namespace zevo {
namespace {

// Each test gets its own fixture and so its own scratch folder; m_file is only a path inside it
// until a test writes it, so the O_CREAT | O_EXCL opens below can create it.
class UniqueFdTest : public ::testing::Test {
protected:
    test::ScratchFolder m_dir{"zevo-fd-"};
    const std::string m_file = m_dir.Path() + "/file";
};

TEST_F(UniqueFdTest, ClosesOnceAndSaysWhetherItHadSomethingToClose)
{
    UniqueFd fd(::open(m_dir.Path().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);
    const int number = fd.Get();
    // Close reports whether there was a descriptor to close: true here, false on the second call
    // and for a UniqueFd built from -1, and it leaves Get at -1.
    EXPECT_TRUE(fd.Close());
    EXPECT_EQ(fd.Get(), -1);
    // F_GETFD fails on a number that is not open, so -1 shows the descriptor itself was closed and
    // not just forgotten by the wrapper.
    EXPECT_EQ(::fcntl(number, F_GETFD), -1); // really closed
    EXPECT_FALSE(fd.Close());
    EXPECT_FALSE(UniqueFd(-1).Close());
}

// Reads of exactly the bytes asked for, wherever they start; a file that ends before them
// or a descriptor that cannot be read at an offset is a failure, never a short success.
TEST_F(UniqueFdTest, ReadAllAtReadsExactlyOrFails)
{
    // 200000 bytes reach past several 64 KiB boundaries; the middle case starts at 65535, one byte
    // before one boundary, and its 70001 bytes end at 135536, past the next.
    const std::string bytes = test::BinaryPatternBytes(200000);
    test::WriteFileBytes(m_file, bytes);
    UniqueFd fd(::open(m_file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);

    struct Case {
        const char* what;
        size_t size;
        off_t at;
        bool read;
    };
    // The last two cases ask for bytes beyond the end: 11 bytes from 10 before the end could read
    // 10 and must still fail, and a read starting at the end gets none; a zero-byte read succeeds.
    const Case cases[] = {
        {"the whole file", bytes.size(), 0, true},
        {"the middle", 70001, 65535, true},
        {"up to the very end", 10, static_cast<off_t>(bytes.size()) - 10, true},
        {"nothing", 0, 5, true},
        {"one byte past the end", 11, static_cast<off_t>(bytes.size()) - 10, false},
        {"wholly past the end", 1, static_cast<off_t>(bytes.size()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is sized to the request, so a short read reported as success would show as a
        // mismatch in the comparison.
        std::string into(c.size, '\0');
        EXPECT_EQ(ReadAllAt(fd.Get(), into.data(), c.size, c.at), c.read);
        if (c.read) {
            EXPECT_TRUE(into == bytes.substr(static_cast<size_t>(c.at), c.size));
        }
    }

    // A pipe holds the three bytes asked for but has no offsets, so a positioned read cannot work
    // on it and ReadAllAt must report failure.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    ASSERT_TRUE(WriteAll(writeEnd.Get(), "abc", 3));
    char into[3];
    EXPECT_FALSE(ReadAllAt(readEnd.Get(), into, sizeof into, 0));
}

TEST_F(UniqueFdTest, WriteAllWritesAtThePositionOrAtAnOffset)
{
    UniqueFd fd(::open(m_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(fd.Get(), 0);
    const std::string big = test::PatternBytes(300000);
    // Writes without an offset go at the file position, so tail follows big; HEAD at offset 0
    // overwrites the first four bytes without growing the file, and an empty write at 7 succeeds
    // and changes nothing.
    ASSERT_TRUE(WriteAll(fd.Get(), big.data(), big.size()));
    ASSERT_TRUE(WriteAll(fd.Get(), "tail", 4));
    ASSERT_TRUE(WriteAll(fd.Get(), "HEAD", 4, 0));
    ASSERT_TRUE(WriteAll(fd.Get(), "", 0, 7));
    ASSERT_TRUE(fd.Close());
    EXPECT_TRUE(test::ReadFileBytes(m_file) == "HEAD" + big.substr(4) + "tail");
}

// A write the file system refuses part way (here the file size limit) is a failure.
TEST_F(UniqueFdTest, WriteAllFailsWhenTheFileCannotGrow)
{
    UniqueFd fd(::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(fd.Get(), 0);
    const std::string bytes = test::PatternBytes(100000);
    // The soft file-size limit is lowered to 4096 bytes; SIGXFSZ is ignored first so that the
    // oversized write fails with an error instead of killing the test process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = WriteAll(fd.Get(), bytes.data(), bytes.size());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    // Exactly the 4096 bytes the limit allowed were stored, so the failure came part way through,
    // after a partial write.
    EXPECT_EQ(std::filesystem::file_size(m_file), 4096u);
}

} // namespace
} // namespace zevo
