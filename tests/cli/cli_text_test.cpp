// What zevo-cli prints, apart from any process: control characters escaped, columns counted
// as a terminal counts them, the three listings, and the row numbers of the command line.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/song_table.h"
#include "cli/terminal_text.h"
#include "text/codepage.h"

namespace zevo::cli {
namespace {

TEST(TerminalTextTest, ControlCharactersBecomeVisibleEscapes)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain 周杰伦", "plain 周杰伦"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},             // clear screen
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"}, // window title, bell
        {"tab\there\nnext\r", "tab\\x09here\\x0anext\\x0d"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},    // CSI as a C1 character
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
}

TEST(TerminalTextTest, ColumnsAsATerminalCountsThem)
{
    const struct {
        std::string text;
        int columns;
    } cases[] = {
        {"abc", 3},
        {"周杰伦", 6},
        {"강남스타일", 10},
        {"ＡＢ", 4},           // fullwidth Latin
        {"ｱｲ", 2},             // halfwidth katakana
        {"e\xcc\x81", 1},      // e + combining acute
        {"周a", 3},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayWidth(c.text), c.columns) << c.text;
    EXPECT_EQ(FitToWidth("周杰伦", 5), "周杰");
    EXPECT_EQ(FitToWidth("a周b", 2), "a");
    EXPECT_EQ(PadToWidth("周", 4), "周  ");
}

std::vector<SongListStore::Row> Rows(const std::vector<std::vector<std::string>>& utf8Rows)
{
    std::vector<SongListStore::Row> rows;
    for (const auto& cells : utf8Rows) {
        SongListStore::Row row;
        for (size_t i = 0; i < cells.size(); ++i)
            row[i] = Utf8ToGbk(cells[i]);
        rows.push_back(row);
    }
    return rows;
}

TEST(SongListingTest, TableAlignsColumnsByDisplayWidth)
{
    const auto rows = Rows({{"1", "稻香", "周杰伦", "魔杰座", "MUSIC_1"},
                            {"2", "Yesterday", "The Beatles", "Help!", "MUSIC_22"}});
    const std::string table = FormatSongListing(rows, ListingFormat::Table);
    std::vector<std::string> lines;
    for (size_t start = 0; start < table.size();) {
        const size_t end = table.find('\n', start);
        lines.push_back(table.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 2), "id");
    // The rid column starts at the same terminal column on every line.
    const auto ridColumn = [](const std::string& line) {
        const size_t at = line.rfind("  ");
        return DisplayWidth(line.substr(0, at + 2));
    };
    EXPECT_EQ(ridColumn(lines[1]), ridColumn(lines[0]));
    EXPECT_EQ(ridColumn(lines[2]), ridColumn(lines[0]));
    EXPECT_TRUE(lines[1].ends_with("MUSIC_1"));
    EXPECT_NE(lines[1].back(), ' ');
}

TEST(SongListingTest, TabSeparatedLinesKeepOneFieldPerColumn)
{
    const auto rows = Rows({{"7", "a\tb", "x\ny", "al\x1b[1m", "MUSIC_7"}});
    EXPECT_EQ(FormatSongListing(rows, ListingFormat::TabSeparated),
              "7\ta\\x09b\tx\\x0ay\tal\\x1b[1m\tMUSIC_7\n");
}

TEST(SongListingTest, JsonEscapesQuotesAndControlCharacters)
{
    const auto rows = Rows({{"12", "say \"hi\" \\ 你", "a\x1b" "b", "t\tab", "MUSIC_9"}});
    const std::string line = FormatSongListing(rows, ListingFormat::Json);
    ASSERT_TRUE(line.ends_with("}\n"));
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    const nlohmann::json object = nlohmann::json::parse(line);
    EXPECT_EQ(object.at("number"), 12);
    EXPECT_EQ(object.at("song"), "say \"hi\" \\ 你");
    EXPECT_EQ(object.at("singer"), "a\x1b" "b");
    EXPECT_EQ(object.at("album"), "t\tab");
    EXPECT_EQ(object.at("rid"), "MUSIC_9");
}

TEST(CommandLineTest, RowNumbersAndRanges)
{
    using Rows = std::vector<int>;
    const struct {
        std::vector<std::string> words;
        std::optional<Rows> rows;
    } cases[] = {
        {{"2"}, Rows{2}},
        {{"3-5"}, Rows{3, 4, 5}},
        {{"4", "1-2", "2"}, Rows{4, 1, 2}},
        {{"5-5"}, Rows{5}},
        {{"0"}, std::nullopt},
        {{"5-3"}, std::nullopt},
        {{"-3"}, std::nullopt},
        {{"3-"}, std::nullopt},
        {{"x"}, std::nullopt},
        {{"1.5"}, std::nullopt},
        {{"2", "99999999999"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRowNumbers(c.words), c.rows) << ::testing::PrintToString(c.words);
}

std::optional<Options> Parse(std::vector<std::string> words, std::string& error)
{
    words.insert(words.begin(), "zevo-cli");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(words.size()), argv.data(), error);
}

TEST(CommandLineTest, OptionsMayComeAnywhere)
{
    std::string error;
    const auto options = Parse({"get", "周杰伦", "--hq", "1", "-j", "5", "--to", "/tmp/x", "3-4"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->command, Command::Get);
    EXPECT_EQ(options->keyword, "周杰伦");
    EXPECT_EQ(options->rows, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(options->highQuality);
    EXPECT_EQ(options->jobs, 5);
    EXPECT_EQ(options->saveFolder, "/tmp/x");

    const auto dashed = Parse({"search", "--", "-keyword"}, error);
    ASSERT_TRUE(dashed) << error;
    EXPECT_EQ(dashed->keyword, "-keyword");
}

TEST(CommandLineTest, UsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play", "x"},
        {"search"},
        {"search", "a", "b"},
        {"get", "x"},
        {"get", "x", "0"},
        {"url", "x", "1", "2"},
        {"url", "x", "1-2"},
        {"search", "x", "--hq"},
        {"get", "x", "1", "--json"},
        {"url", "x", "1", "--to", "/tmp"},
        {"get", "x", "1", "-j", "0"},
        {"get", "x", "1", "-j"},
        {"get", "x", "1", "--to="},
        {"--bogus", "search", "x"},
    };
    for (const auto& words : cases) {
        std::string error;
        EXPECT_FALSE(Parse(words, error)) << ::testing::PrintToString(words);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(words);
    }
}

} // namespace
} // namespace zevo::cli
