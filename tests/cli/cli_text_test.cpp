// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What zevo-cli prints, apart from any process: control characters escaped, columns counted
// as a terminal counts them, the three listings, and the row numbers of the command line.

#include <sstream>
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
    // Each case pairs raw input with the exact expected output, and the failing input is printed
    // beside the mismatch.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain 周杰伦", "plain 周杰伦"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"}, // clear screen
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"}, // window title, bell
        {"tab\there\nnext\r", "tab\\x09here\\x0anext\\x0d"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\u009b31m"}, // CSI as a C1 character
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
}

// A path in a pipe keeps every byte but the control characters, which would split the line.
TEST(TerminalTextTest, PathsInAPipeKeepTheirBytes)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"/home/j\xc3\xb6rg/\xed\x9d\x8c\xec\x95\x85/a.mp3",
         "/home/j\xc3\xb6rg/\xed\x9d\x8c\xec\x95\x85/a.mp3"},
        {"/tmp/\xff\xfe-\xc3/a.mp3", "/tmp/\xff\xfe-\xc3/a.mp3"},
        {"/tmp/\xc3", "/tmp/\xc3"},
        {"/tmp/t\tn\n\x1b[2J\xc2\x9b/a", "/tmp/t\\x09n\\x0a\\x1b[2J\\u009b/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipeSafePath(c.in), c.out) << c.in;
}

TEST(TerminalTextTest, ColumnsAsATerminalCountsThem)
{
    const struct {
        std::string text;
        int columns;
    } cases[] = {
        {"abc", 3},       {"周杰伦", 6}, {"강남스타일", 10}, {"ＡＢ", 4}, // fullwidth Latin
        {"ｱｲ", 2}, // halfwidth katakana
        {"e\xcc\x81", 1}, // e + combining acute
        {"周a", 3},       {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayWidth(c.text), c.columns) << c.text;
    // FitToWidth keeps whole characters with no ellipsis: 周杰 takes 4 of the 5 columns, and adding
    // 伦 would make 6.
    EXPECT_EQ(FitToWidth("周杰伦", 5), "周杰");
    // The cut happens at the first character that does not fit. After a (1), 周 would reach 3, so b
    // is never tried even though it would fit.
    EXPECT_EQ(FitToWidth("a周b", 2), "a");
    // Padding is counted in columns, not bytes: 周 is 2 columns, so two spaces reach 4.
    EXPECT_EQ(PadToWidth("周", 4), "周  ");
}

TEST(TerminalTextTest, ShownWithinCutsWithAnEllipsisAtWholeCharactersAndEscapes)
{
    const struct {
        std::string in;
        int columns;
        std::string out;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "ab…"},
        {"周杰伦", 6, "周杰伦"},
        {"周杰伦", 5, "周杰…"},
        {"周杰伦", 4, "周…"}, // "周杰…" would take five columns
        {"a周杰伦", 4, "a周…"},
        {"e\xcc\x81"
         "e\xcc\x81"
         "x",
         2, "e\xcc\x81…"}, // the mark stays with its letter
        {"ab\x1b[2J", 5, "ab…"}, // "\x1b" takes four columns and is never split
        {"ab\x1b[2J", 8, "ab\\x1b[…"},
        {"ab\x1b", 6, "ab\\x1b"},
        {"bad \xff", 6, "bad \xef\xbf\xbd"},
        {"abc", 1, "…"},
        {"", 4, ""},
    };
    for (const auto& c : cases) {
        const std::string shown = ShownWithin(c.in, c.columns);
        EXPECT_EQ(shown, c.out) << c.in << " in " << c.columns;
        // Whatever the cut, the result never exceeds the column budget given.
        EXPECT_LE(DisplayWidth(shown), c.columns) << c.in;
    }
}

TEST(TerminalTextTest, ShownTextWithinReadsOnlyWhatItCanShow)
{
    // Text holds the GBK bytes that Utf8ToGbk returns, not UTF-8.
    Text huge;
    for (int i = 0; i < 100000; ++i)
        huge += Utf8ToGbk("周杰伦");
    const std::string shown = ShownTextWithin(huge, 9);
    // In 9 columns, 周杰伦周 takes 8 and … takes the last one, even though the input is 100000
    // repetitions long.
    EXPECT_EQ(shown, "周杰伦周…");
    EXPECT_EQ(ShownTextWithin(Utf8ToGbk("周杰伦"), 6), "周杰伦");
    // Where the start read is all zero-width, the cut still shows.
    EXPECT_TRUE(ShownTextWithin(std::string(1000, 'x'), 3).ends_with("…"));
    EXPECT_EQ(ShownMessage(Text(kMessageColumns, 'z')), std::string(kMessageColumns, 'z'));
    // A message exactly kMessageColumns long is shown whole. A longer one keeps kMessageColumns −
    // 1 characters plus the ellipsis.
    EXPECT_EQ(ShownMessage(Text(1 << 20, 'z')), std::string(kMessageColumns - 1, 'z') + "…");
}

// Collects what WriteSongListing writes into a string so tests can compare it.
std::string Listing(const std::vector<SongListStore::Row>& rows, ListingFormat format)
{
    std::ostringstream out;
    WriteSongListing(rows, format, out);
    return out.str();
}

// A text ending in a newline gives one entry per line, with no empty entry after the final
// newline.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each UTF-8 cell is converted with Utf8ToGbk into the row slot of the same index. The listings
// read the slots in the order number, song, singer, album, rid.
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
    const std::vector<std::string> lines = SplitLines(Listing(rows, ListingFormat::Table));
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
    // The last column gets no trailing padding.
    EXPECT_NE(lines[1].back(), ' ');
}

TEST(SongListingTest, TableCellsStayWithinTheirWidthWhileOtherFormsKeepTheText)
{
    std::string longName;
    for (int i = 0; i < 100000; ++i)
        longName += "周";
    const std::string longRid(100000, 'r');
    const auto rows = Rows({{"1", longName, "周杰伦", "魔杰座", longRid},
                            {"2", "Yesterday", "The Beatles", "Help!", "MUSIC_22"}});
    const std::string table = Listing(rows, ListingFormat::Table);
    const std::vector<std::string> lines = SplitLines(table);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_LE(DisplayWidth(line), 5 * kTableCellColumns + 4 * 2) << line;
    // The long name is cut to 周… and then followed directly by the gap and the singer, so the cut
    // does not shift later columns.
    EXPECT_TRUE(lines[1].find("周…  周杰伦") != std::string::npos) << lines[1];
    // A long ASCII rid keeps kTableCellColumns − 1 letters and ends in the ellipsis.
    EXPECT_TRUE(lines[1].ends_with(std::string(kTableCellColumns - 1, 'r') + "…")) << lines[1];
    // The singer column starts where the header's does.
    const auto column = [](const std::string& line, const std::string& text) {
        return DisplayWidth(line.substr(0, line.find(text)));
    };
    EXPECT_EQ(column(lines[1], "周杰伦"), column(lines[0], "歌手"));
    EXPECT_EQ(column(lines[2], "The Beatles"), column(lines[0], "歌手"));

    // Tab-separated and JSON output keep the 100000-character fields whole; only the table cuts
    // them.
    EXPECT_EQ(Listing(rows, ListingFormat::TabSeparated),
              "1\t" + longName + "\t周杰伦\t魔杰座\t" + longRid
                  + "\n2\tYesterday\tThe Beatles\tHelp!\tMUSIC_22\n");
    const std::vector<std::string> json = SplitLines(Listing(rows, ListingFormat::Json));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(json[0]).at("song"), longName);
}

TEST(SongListingTest, TabSeparatedLinesKeepOneFieldPerColumn)
{
    // Tabs and newlines inside a field are escaped as TerminalSafe does, so each line splits into
    // exactly five fields.
    const auto rows = Rows({{"7", "a\tb", "x\ny", "al\x1b[1m", "MUSIC_7"}});
    EXPECT_EQ(Listing(rows, ListingFormat::TabSeparated),
              "7\ta\\x09b\tx\\x0ay\tal\\x1b[1m\tMUSIC_7\n");
}

TEST(SongListingTest, JsonEscapesQuotesAndControlCharacters)
{
    const auto rows = Rows({{"12", "say \"hi\" \\ 你",
                             "a\x1b"
                             "b",
                             "t\tab", "MUSIC_9"}});
    // In JSON, the raw ESC and tab bytes never appear in the line, yet parsing gives back the
    // original UTF-8 strings. The number is written as a JSON number (12), not as a string.
    const std::string line = Listing(rows, ListingFormat::Json);
    ASSERT_TRUE(line.ends_with("}\n"));
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    const nlohmann::json object = nlohmann::json::parse(line);
    EXPECT_EQ(object.at("number"), 12);
    EXPECT_EQ(object.at("song"), "say \"hi\" \\ 你");
    EXPECT_EQ(object.at("singer"), "a\x1b"
                                   "b");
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

TEST(CommandLineTest, RowNumbersWrittenShort)
{
    const struct {
        std::vector<int> rows;
        std::string text;
    } cases[] = {
        {{5}, "5"},       {{5, 6, 7}, "5-7"}, {{9, 20, 21, 22, 10}, "9, 20-22, 10"},
        {{7, 6}, "7, 6"}, {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowNumbersText(c.rows), c.text) << ::testing::PrintToString(c.rows);
    // A range up to the bound, each number once.
    const auto all = ParseRowNumbers({"1-100000", "50-60", "100000"});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 100000u);
    EXPECT_EQ(RowNumbersText(*all), "1-100000");
}

// The program name is prepended as argv[0], and argv ends with a null pointer. The pointers point
// into words, which is taken by value so it lives until ParseCommandLine returns.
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
    // Options may sit between positional words. The row words 1 and 3-4 join into one list, 1, 3,
    // 4.
    const auto options =
        Parse({"get", "周杰伦", "--hq", "1", "-j", "5", "--to", "/tmp/x", "3-4"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->command, Command::Get);
    EXPECT_EQ(options->keyword, "周杰伦");
    EXPECT_EQ(options->rows, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(options->highQuality);
    EXPECT_EQ(options->jobs, 5);
    EXPECT_EQ(options->saveFolder, "/tmp/x");

    // After --, a word starting with a dash is read as the keyword.
    const auto dashed = Parse({"search", "--", "-keyword"}, error);
    ASSERT_TRUE(dashed) << error;
    EXPECT_EQ(dashed->keyword, "-keyword");
}

TEST(CommandLineTest, UsageErrors)
{
    // Cases include an unknown command, too many or too few words, row 0, a range or two rows for
    // url, --hq with search, --json with get, --to with url, a bad or missing -j value, an empty
    // --to=, and an unknown option before the command.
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
        // A rejected line must also leave an error message to print.
        EXPECT_FALSE(Parse(words, error)) << ::testing::PrintToString(words);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(words);
    }
}

} // namespace
} // namespace zevo::cli
