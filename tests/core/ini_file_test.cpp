// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/ini_file.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::MakeTemporaryDirectory("zevo-ini-");
        ASSERT_FALSE(m_dir.empty());
        m_file = (std::filesystem::path(m_dir) / "zevo.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void WriteRaw(const std::string& content)
    {
        std::ofstream out(m_file, std::ios::binary);
        out << content;
    }
    std::string ReadRaw() const { return test::ReadFileBytes(m_file); }

    std::string m_dir;
    std::string m_file;
};

struct ReadCase {
    const char* name;
    bool fileExists;
    std::string content;
    std::string expected;
};

TEST_F(IniFileTest, ReadsValuesLikeTheProfileReader)
{
    const std::string gbkValue = Gbk("D:\\音乐\\下载");
    const ReadCase cases[] = {
        {"no file gives the default", false, "", "DEFAULT"},
        {"missing key gives the default", true, "[a]\r\nb=1\r\n", "DEFAULT"},
        {"missing section gives the default", true, "[b]\r\na=1\r\n", "DEFAULT"},
        {"empty value is empty", true, "[a]\na=", ""},
        {"plain value", true, "[a]\r\na=/home/u/Music\r\n", "/home/u/Music"},
        {"names ignore ASCII case", true, "[A]\r\nA=x\r\n", "x"},
        {"GBK content kept byte for byte", true, "[a]\r\na=" + gbkValue + "\r\n", gbkValue},
        {"key of another section is not taken", true, "[b]\r\na=no\r\n[a]\r\na=yes\r\n", "yes"},
        {"lines ending in CR alone", true, "[b]\rx=1\r[a]\ra=/srv/music\r", "/srv/music"},
        {"UTF-8 file with its mark: the value as GBK", true,
         "\xEF\xBB\xBF[a]\r\na=D:\\音乐\\下载\r\n", gbkValue},
        {"UTF-8 mark and lines ending in CR", true, "\xEF\xBB\xBF[a]\ra=x\r", "x"},
        {"UTF-8 text GBK cannot hold: the default, not \"?\"", true,
         "\xEF\xBB\xBF[a]\r\na=Björk\r\n", "DEFAULT"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_file);
        if (c.fileExists)
            WriteRaw(c.content);
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", "DEFAULT"), c.expected);
        // Reading never creates the file.
        EXPECT_EQ(std::filesystem::exists(m_file), c.fileExists);
    }
}

TEST_F(IniFileTest, LongValueIsCutTo10239Bytes)
{
    std::string value;
    for (int i = 0; i < 12000; ++i)
        value += static_cast<char>('a' + i % 26);
    WriteRaw("[a]\r\na=" + value + "\r\n");
    const Text read = ReadIniFile(FilePath(m_file)).Value("a", "a", "");
    ASSERT_EQ(read.size(), 10239u);
    EXPECT_EQ(read, value.substr(0, 10239));
}

TEST_F(IniFileTest, WriteCreatesFileAndSection)
{
    ASSERT_FALSE(std::filesystem::exists(m_file));
    const std::string folder = Gbk("/home/用户/桌面/");
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", folder));
    const std::string content = ReadRaw();
    EXPECT_NE(content.find("[a]"), std::string::npos);
    EXPECT_NE(content.find("a=" + folder), std::string::npos);
    EXPECT_LT(content.find("[a]"), content.find("a=" + folder));
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", "x"), folder);
}

TEST_F(IniFileTest, WriteReplacesTheKeyAndKeepsOtherLines)
{
    WriteRaw("[hosts]\r\nplayer=127.0.0.1:1\r\n[a]\r\na=old\r\n");
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "new"));
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", ""), "new");
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("hosts", "player", ""), "127.0.0.1:1");
    EXPECT_EQ(ReadRaw().find("old"), std::string::npos);

    // A section without the key gets it added.
    WriteRaw("[a]\r\nother=1\r\n");
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "v"));
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", ""), "v");
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "other", ""), "1");
}

// A settings file that is a symlink (kept with the user's other dotfiles, say) stays one:
// the file it points to takes the change, and the link is not replaced by a copy.
TEST_F(IniFileTest, WriteGoesThroughASymlink)
{
    std::filesystem::create_directory(m_dir + "/dotfiles");
    const std::string target = m_dir + "/dotfiles/zevo.ini";
    test::WriteFileBytes(target, "[hosts]\r\nplayer=127.0.0.1:1\r\n");
    std::filesystem::create_symlink("dotfiles/zevo.ini", m_file);

    ASSERT_TRUE(WriteIniPath(FilePath(m_file), "a", "a", FilePath("/home/j\xC3\xB6rg")));
    EXPECT_TRUE(std::filesystem::is_symlink(m_file));
    EXPECT_EQ(ReadIniFile(FilePath(target)).Path("a", "a", FilePath()),
              FilePath("/home/j\xC3\xB6rg"));
    EXPECT_EQ(ReadIniFile(FilePath(target)).Value("hosts", "player", ""), "127.0.0.1:1");
    // No temporary file left beside it either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir + "/dotfiles"),
                            std::filesystem::directory_iterator{}),
              1);
}

// A link whose file is not there yet (the dotfiles checked out without it) is written
// through as well: the file appears where the link points, and the link stays. Links of
// links are followed to the end; a link to itself, no file at all, becomes one.
TEST_F(IniFileTest, WriteGoesThroughASymlinkToAFileNotMadeYet)
{
    std::filesystem::create_directory(m_dir + "/dotfiles");
    std::filesystem::create_directory(m_dir + "/sub");
    const std::string target = m_dir + "/dotfiles/zevo.ini";
    std::filesystem::create_symlink("../dotfiles/zevo.ini", m_dir + "/sub/hop");
    std::filesystem::create_symlink("sub/hop", m_file);

    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "/music"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_file));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir + "/sub/hop"));
    EXPECT_EQ(ReadIniFile(FilePath(target)).Value("a", "a", ""), "/music");
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", ""), "/music");

    const std::string loop = m_dir + "/loop.ini";
    std::filesystem::create_symlink("loop.ini", loop);
    ASSERT_TRUE(WriteIniValue(FilePath(loop), "a", "a", "/music"));
    EXPECT_EQ(ReadIniFile(FilePath(loop)).Value("a", "a", ""), "/music");
}

// The new content keeps the permissions the user gave the file (kept private, say); only a
// new file gets the usual ones.
TEST_F(IniFileTest, WriteKeepsTheFilesPermissions)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}}) {
        WriteRaw("[a]\r\na=1\r\n");
        ASSERT_EQ(::chmod(m_file.c_str(), mode), 0);
        ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "/music"));
        struct stat info = {};
        ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", ""), "/music");
    }
    std::filesystem::remove(m_file);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "/music"));
    ::umask(mask);
    struct stat info = {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Whatever lies beside the settings file, even under a name the writer once used for its
// new content, is neither written through nor moved over the file.
TEST_F(IniFileTest, WriteLeavesWhatLiesBesideAlone)
{
    test::WriteFileBytes(m_dir + "/other", "someone else's file");
    for (const std::string& name :
         {m_file + ".tmp" + std::to_string(::getpid()), m_file + ".tmp", m_dir + "/.zevo-ini-"})
        std::filesystem::create_symlink(m_dir + "/other", name);

    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "/music"));
    EXPECT_FALSE(std::filesystem::is_symlink(m_file));
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", ""), "/music");
    EXPECT_EQ(test::ReadFileBytes(m_dir + "/other"), "someone else's file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir),
                            std::filesystem::directory_iterator{}),
              5);
}

// The reader trims blanks and strips one pair of quotes; the writer must undo that for
// folder names that really have them.
TEST_F(IniFileTest, ValuesTheReaderWouldChangeReadBackUnchanged)
{
    const std::string values[] = {
        " /home/u/lead",
        "/home/u/trail ",
        "\t/tab\t",
        "\"/quoted\"",
        "'/single'",
        "\"",
        "\"/half",
        "/half'",
        " \"both\" ",
        "\"\"",
        "'",
        Gbk(" /音乐 "),
        "/plain",
        "",
        "a \" b",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE("value [" + value + "]");
        std::filesystem::remove(m_file);
        ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", value));
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", "DEFAULT"), value);
        // Twice, to see the stored form is stable under a rewrite of the line.
        ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", value));
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("a", "a", "DEFAULT"), value);
    }
    // Values that need nothing are stored as they are.
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "a", "a", "/plain"));
    EXPECT_NE(ReadRaw().find("a=/plain\r\n"), std::string::npos);
}

TEST_F(IniFileTest, LineBreaksAreNeverWritten)
{
    const std::string before = "[a]\r\na=/old\r\n";
    const struct {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"LF in the value", "a", "a", "/tmp/x\n[hosts]\nplayer=127.0.0.9:1"},
        {"CR in the value", "a", "a", "/tmp/x\r[hosts]\rplayer=127.0.0.9:1"},
        {"CRLF at the end", "a", "a", "/tmp/x\r\n"},
        {"LF in the key", "a", "a\nb", "v"},
        {"LF in the section", "a]\n[hosts", "player", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(before);
        EXPECT_FALSE(WriteIniValue(FilePath(m_file), c.section, c.key, c.value));
        EXPECT_EQ(ReadRaw(), before);
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("hosts", "player", "none"), "none");
    }
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    const std::string file = (std::filesystem::path(m_dir) / "missing" / "zevo.ini").string();
    EXPECT_FALSE(WriteIniValue(FilePath(file), "a", "a", "v"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Folder names are file-system bytes. A GBK file keeps every name GBK holds exactly as
// before; any other name turns the file into UTF-8 with a mark, never into "?".
TEST_F(IniFileTest, FolderNamesAreKeptByteForByte)
{
    struct PathCase {
        const char* name;
        std::string before; // the file before the write; empty: none
        std::string folder; // the name's bytes
        std::string after; // the whole file after the write
    };
    const std::string bom = "\xEF\xBB\xBF";
    const PathCase cases[] = {
        {"ASCII into a new file", "", "/srv/music", "[a]\r\na=/srv/music\r\n"},
        {"GBK name stays GBK", "[hosts]\r\nplayer=h\r\n", "/srv/音乐",
         "[hosts]\r\nplayer=h\r\n[a]\r\na=" + Gbk("/srv/音乐") + "\r\n"},
        {"accents make the file UTF-8, other lines converted", "[x]\r\nk=" + Gbk("歌") + "\r\n",
         "/home/Jörg", bom + "[x]\r\nk=歌\r\n[a]\r\na=/home/Jörg\r\n"},
        {"Hangul", "", "/음악", bom + "[a]\r\na=/음악\r\n"},
        {"emoji", "", "/🎵", bom + "[a]\r\na=/🎵\r\n"},
        {"bytes that are no UTF-8", "", "/\xff\xfe", bom + "[a]\r\na=/\xff\xfe\r\n"},
        {"a UTF-8 file stays UTF-8 for a GBK name", bom + "[a]\r\na=/Jörg\r\n", "/音乐",
         bom + "[a]\r\na=/音乐\r\n"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_file);
        if (!c.before.empty())
            WriteRaw(c.before);
        ASSERT_TRUE(WriteIniPath(FilePath(m_file), "a", "a", FilePath(c.folder)));
        EXPECT_EQ(ReadRaw(), c.after);
        EXPECT_EQ(ReadIniFile(FilePath(m_file)).Path("a", "a", FilePath("DEFAULT")),
                  FilePath(c.folder));
        // Texts of a UTF-8 file still come back as GBK.
        if (c.before.starts_with("[x]")) {
            EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("x", "k", ""), Gbk("歌"));
        }
    }
}

TEST_F(IniFileTest, TextWrittenIntoAUtf8FileIsUtf8)
{
    WriteRaw("\xEF\xBB\xBF[a]\r\na=/Jörg\r\n");
    ASSERT_TRUE(WriteIniValue(FilePath(m_file), "hosts", "player", Gbk("主机")));
    EXPECT_EQ(ReadRaw(), "\xEF\xBB\xBF[a]\r\na=/Jörg\r\n[hosts]\r\nplayer=主机\r\n");
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("hosts", "player", ""), Gbk("主机"));
}

// A setting GBK cannot hold is not used with "?" in its place: the default stands, and the
// log says why.
TEST_F(IniFileTest, ASettingGbkCannotHoldIsNamedInTheLog)
{
    WriteRaw("\xEF\xBB\xBF[a]\r\na=/Jörg\r\n[hosts]\r\nplayer=jörg.example\r\n"
             "convert=antiserver.example\r\n");
    testing::internal::CaptureStderr();
    const Text player = ReadIniFile(FilePath(m_file)).Value("hosts", "player", "player.example");
    const Text convert = ReadIniFile(FilePath(m_file)).Value("hosts", "convert", "built-in");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(player, "player.example");
    EXPECT_EQ(convert, "antiserver.example");
    EXPECT_NE(log.find("[hosts] player="), std::string::npos) << log;
    EXPECT_EQ(log.find("convert"), std::string::npos) << log;
}

// What a settings file may be besides a regular file. Each is read (and a write tried) in a
// child with a few seconds and, outside the sanitizer builds, 1 GiB of memory: a reader that
// waits for a FIFO's writer or reads a zero device for ever is killed there, not the suite.
struct OddFileCase {
    const char* name;
    // Makes it at `file`; false when it cannot be made here.
    std::function<bool(const std::string& file, const std::string& dir)> make;
    mode_t kind; // what lies under the name afterwards, as lstat sees it
    mode_t behind; // and what it leads to, as stat sees it
};

void LimitThisChild()
{
    ::alarm(5);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
}

bool MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A character device node at `path`; false where none can be made (no privilege).
bool MakeDevice(const std::string& path, dev_t device)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, device) == 0;
}

TEST_F(IniFileTest, ASettingsFileThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    const OddFileCase cases[] = {
        {"a FIFO",
         [](const std::string& f, const std::string&) { return ::mkfifo(f.c_str(), 0644) == 0; },
         S_IFIFO, S_IFIFO},
        {"a directory",
         [](const std::string& f, const std::string&) {
             return std::filesystem::create_directory(f);
         },
         S_IFDIR, S_IFDIR},
        {"a socket", [](const std::string& f, const std::string&) { return MakeSocket(f); },
         S_IFSOCK, S_IFSOCK},
        // Device nodes of their own beside the file, never the system's: a writer that
        // replaced what a link leads to would replace them.
        {"a link to a zero device",
         [](const std::string& f, const std::string& dir) {
             std::filesystem::create_symlink("zero", f);
             return MakeDevice(dir + "/zero", makedev(1, 5));
         },
         S_IFLNK, S_IFCHR},
        {"a link to a FIFO",
         [](const std::string& f, const std::string& dir) {
             std::filesystem::create_symlink("fifo", f);
             return ::mkfifo((dir + "/fifo").c_str(), 0644) == 0;
         },
         S_IFLNK, S_IFIFO},
        {"a null device",
         [](const std::string& f, const std::string&) { return MakeDevice(f, makedev(1, 3)); },
         S_IFCHR, S_IFCHR},
    };
    for (const OddFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directory(m_dir);
        if (!c.make(m_file, m_dir)) {
            std::printf("skipped %s: cannot be made here\n", c.name);
            continue;
        }
        // The built-in value, and one line in the log that names the file and says why.
        EXPECT_EXIT(
            {
                LimitThisChild();
                const bool read =
                    ReadIniFile(FilePath(m_file)).Value("hosts", "player", "DEFAULT") == "DEFAULT";
                const bool refused = !WriteIniValue(FilePath(m_file), "a", "a", "/music");
                std::_Exit(read && refused ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            "zevo: .*zevo.ini: is not a regular file; the built-in settings are used");
        struct stat after = {};
        ASSERT_EQ(::lstat(m_file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, c.kind) << "the write left it as it was";
        ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, c.behind) << "and what it leads to";
    }
}

// No settings file a person writes comes near 1 MiB: a larger one is neither read nor
// rewritten (a rewrite would lose what it holds), and the log says so once per read.
TEST_F(IniFileTest, ASettingsFileLargerThanTheBoundIsNeitherReadNorReplaced)
{
    const std::string head = "[hosts]\r\n";
    const std::string tail = "player=late.example\r\n";
    const std::string atBound =
        head + std::string(kMaxIniFileBytes - head.size() - tail.size(), '\n') + tail;
    ASSERT_EQ(atBound.size(), kMaxIniFileBytes);
    WriteRaw(atBound);
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("hosts", "player", "DEFAULT"), "late.example");

    const std::string past = head + "\n" + atBound.substr(head.size());
    WriteRaw(past);
    testing::internal::CaptureStderr();
    const IniFile settings = ReadIniFile(FilePath(m_file));
    const Text player = settings.Value("hosts", "player", "DEFAULT");
    const Text folder = settings.Value("a", "a", "DEFAULT");
    const bool written = WriteIniValue(FilePath(m_file), "a", "a", "/music");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(player, "DEFAULT");
    EXPECT_EQ(folder, "DEFAULT");
    EXPECT_FALSE(written);
    EXPECT_TRUE(ReadRaw() == past) << "the file is left as it was";
    const std::string why = m_file + ": is larger than 1 MiB, more than any settings file holds; ";
    EXPECT_EQ(log, "zevo: " + why
                       + "the built-in settings are used\n"
                         "zevo: "
                       + why + "it is left as it is and nothing is stored\n");
}

// Every value of one read comes from the same parse, also after the file changed.
TEST_F(IniFileTest, AllValuesOfOneReadComeFromOneParse)
{
    WriteRaw("[hosts]\r\nplayer=p1\r\n[tags]\r\nwrite=0\r\n");
    const IniFile settings = ReadIniFile(FilePath(m_file));
    WriteRaw("[hosts]\r\nplayer=p2\r\n");
    EXPECT_EQ(settings.Value("hosts", "player", ""), "p1");
    EXPECT_EQ(settings.Value("tags", "write", "1"), "0");
    EXPECT_EQ(ReadIniFile(FilePath(m_file)).Value("hosts", "player", ""), "p2");
    EXPECT_EQ(IniFile().Value("hosts", "player", "none"), "none");
    EXPECT_EQ(IniFile().Path("a", "a", FilePath("/d")), FilePath("/d"));
}

} // namespace
} // namespace zevo
