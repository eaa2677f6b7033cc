#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ini_file.h"
#include "support/test_files.h"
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
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_file);
        if (c.fileExists)
            WriteRaw(c.content);
        EXPECT_EQ(ReadIniValue(m_file, "a", "a", "DEFAULT"), c.expected);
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
    const Text read = ReadIniValue(m_file, "a", "a", "");
    ASSERT_EQ(read.size(), 10239u);
    EXPECT_EQ(read, value.substr(0, 10239));
}

TEST_F(IniFileTest, WriteCreatesFileAndSection)
{
    ASSERT_FALSE(std::filesystem::exists(m_file));
    const std::string folder = Gbk("/home/用户/桌面/");
    ASSERT_TRUE(WriteIniValue(m_file, "a", "a", folder));
    const std::string content = ReadRaw();
    EXPECT_NE(content.find("[a]"), std::string::npos);
    EXPECT_NE(content.find("a=" + folder), std::string::npos);
    EXPECT_LT(content.find("[a]"), content.find("a=" + folder));
    EXPECT_EQ(ReadIniValue(m_file, "a", "a", "x"), folder);
}

TEST_F(IniFileTest, WriteReplacesTheKeyAndKeepsOtherLines)
{
    WriteRaw("[hosts]\r\nplayer=127.0.0.1:1\r\n[a]\r\na=old\r\n");
    ASSERT_TRUE(WriteIniValue(m_file, "a", "a", "new"));
    EXPECT_EQ(ReadIniValue(m_file, "a", "a", ""), "new");
    EXPECT_EQ(ReadIniValue(m_file, "hosts", "player", ""), "127.0.0.1:1");
    EXPECT_EQ(ReadRaw().find("old"), std::string::npos);

    // A section without the key gets it added.
    WriteRaw("[a]\r\nother=1\r\n");
    ASSERT_TRUE(WriteIniValue(m_file, "a", "a", "v"));
    EXPECT_EQ(ReadIniValue(m_file, "a", "a", ""), "v");
    EXPECT_EQ(ReadIniValue(m_file, "a", "other", ""), "1");
}

// The reader trims blanks and strips one pair of quotes; the writer must undo that for
// folder names that really have them.
TEST_F(IniFileTest, ValuesTheReaderWouldChangeReadBackUnchanged)
{
    const std::string values[] = {
        " /home/u/lead",  "/home/u/trail ", "\t/tab\t",        "\"/quoted\"",
        "'/single'",      "\"",             "\"/half",          "/half'",
        " \"both\" ",     "\"\"",           "'",                Gbk(" /音乐 "),
        "/plain",         "",               "a \" b",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE("value [" + value + "]");
        std::filesystem::remove(m_file);
        ASSERT_TRUE(WriteIniValue(m_file, "a", "a", value));
        EXPECT_EQ(ReadIniValue(m_file, "a", "a", "DEFAULT"), value);
        // Twice, to see the stored form is stable under a rewrite of the line.
        ASSERT_TRUE(WriteIniValue(m_file, "a", "a", value));
        EXPECT_EQ(ReadIniValue(m_file, "a", "a", "DEFAULT"), value);
    }
    // Values that need nothing are stored as they are.
    ASSERT_TRUE(WriteIniValue(m_file, "a", "a", "/plain"));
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
        EXPECT_FALSE(WriteIniValue(m_file, c.section, c.key, c.value));
        EXPECT_EQ(ReadRaw(), before);
        EXPECT_EQ(ReadIniValue(m_file, "hosts", "player", "none"), "none");
    }
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    const std::string file = (std::filesystem::path(m_dir) / "missing" / "zevo.ini").string();
    EXPECT_FALSE(WriteIniValue(file, "a", "a", "v"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace zevo
