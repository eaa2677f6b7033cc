// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Percent-encoding, GBK/UTF-8 conversion, text between markers and replacement passes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo {
namespace {

// GBK bytes spelled out, so the expectations do not depend on the converter under test.
const Text kNi = "\xC4\xE3"; // 你
const Text kHao = "\xBA\xC3"; // 好
const Text kJou = "\x81\x5C"; // 乗: its second byte is a backslash
const Text kTrailA = "\x81\x41"; // a character whose second byte is "A"
const Text kTrailLowerA = "\x81\x61"; // ... and one whose second byte is "a"

TEST(GbkLiterals, SpelledBytesMatchTheCodec)
{
    // Ties the spelled bytes to the codec, so the tests below rest on bytes both agree on.
    EXPECT_EQ(Gbk("你"), kNi);
    EXPECT_EQ(Gbk("好"), kHao);
    EXPECT_EQ(Gbk("乗"), kJou);
}

TEST(UrlEncode, EncodesEveryByteUnlessKeptPlain)
{
    struct Row {
        Text text;
        bool keepPlain;
        bool viaUtf8;
        Text expected;
    };
    // Arguments: text, keepPlain, viaUtf8. Kept plain are only A-Z, a-z, 0-9, - and .; everything
    // else, including /, _, ~ and space, becomes %XX with upper-case hex. viaUtf8 encodes the
    // UTF-8 bytes, so 你 gives three escapes instead of its two GBK bytes.
    const std::vector<Row> rows = {
        {"", false, false, ""},
        {"", true, true, ""},
        {kNi, false, false, "%C4%E3"},
        {kNi, false, true, "%E4%BD%A0"},
        {kNi, true, true, "%E4%BD%A0"},
        {"A-Z.09", true, false, "A-Z.09"},
        {"a/b_c~d", true, false, "a%2Fb%5Fc%7Ed"},
        {" ", true, false, "%20"},
        {"\n", false, false, "%0A"},
        {"\x01", true, false, "%01"},
        {"Ab1", false, false, "%41%62%31"},
        // Neighbours of the kept ranges stay encoded.
        {",@[`{", true, false, "%2C%40%5B%60%7B"},
        {"azAZ", true, true, "azAZ"},
        {kNi + "a", true, false, "%C4%E3a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(UrlEncode(row.text, row.keepPlain, row.viaUtf8), row.expected);
    }
}

TEST(Conversions, GbkAndUtf8CarryTheSameCharacters)
{
    struct Row {
        Text gbk;
        std::string utf8;
    };
    const std::vector<Row> rows = {
        {"", ""},
        {"abc", "abc"},
        {kNi + kHao + "abc", "你好abc"},
        {kJou + "\\", "乗\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(AnsiToUtf8(row.gbk), row.utf8);
        EXPECT_EQ(Utf8ToAnsi(row.utf8), row.gbk);
    }
}

TEST(Conversions, CharactersGbkLacksBecomeQuestionMarks)
{
    // A character GBK cannot spell becomes one question mark; the emoji, two UTF-16 units, still
    // gives a single ?.
    EXPECT_EQ(Utf8ToAnsi("a\xE0\xB8\x81"
                         "b"),
              "a?b"); // Thai ko kai
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"
                         "x"),
              "?x"); // emoji, a surrogate pair
    // Input is little-endian UTF-16: 00 D8 is the unit D800 and 41 00 is A; 936 is the GBK code
    // page.
    EXPECT_EQ(WideToCodePage(Bytes("\x00\xD8"
                                   "A\x00",
                                   4),
                             936),
              "?A"); // lone high surrogate
}

TEST(Conversions, MalformedInputStaysInBounds)
{
    // A GBK lead byte at the end, bytes that are not UTF-8: no crash, the good part survives.
    EXPECT_EQ(AnsiToUtf8("ab\xC4").substr(0, 2), "ab");
    // The bytes that stand in for the bad sequence are left open; only the length, the two ends
    // and the absence of NUL bytes are checked.
    const Text broken = Utf8ToAnsi("a\xFF\xFE"
                                   "b");
    ASSERT_GE(broken.size(), 3u);
    EXPECT_EQ(broken.front(), 'a');
    EXPECT_EQ(broken.back(), 'b');
    EXPECT_EQ(broken.find('\0'), Text::npos);
}

TEST(CodePageToWide, GivesLittleEndianUnitsAndAZeroUnit)
{
    struct Row {
        Text text;
        std::optional<int> codePage;
        Bytes expected;
    };
    // Output is little-endian UTF-16 plus a zero unit: 你 is U+4F60, stored 60 4F 00 00. With no
    // code page the input is read as UTF-8, while 936 and 0 read GBK; the emoji becomes the pair
    // D83D DE00. An unknown code page gives nothing, not even the zero unit.
    const std::vector<Row> rows = {
        {"", std::nullopt, Bytes(2, '\0')},
        {"A", std::nullopt, Bytes("A\0\0\0", 4)},
        {"你", std::nullopt, Bytes("\x60\x4F\0\0", 4)},
        {kNi, 936, Bytes("\x60\x4F\0\0", 4)},
        {kNi, 0, Bytes("\x60\x4F\0\0", 4)},
        {"\xF0\x9F\x98\x80", 65001, Bytes("\x3D\xD8\x00\xDE\0\0", 6)},
        {"A", 12345, Bytes()}, // a code page the converter does not know
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CodePageToWide(row.text, row.codePage), row.expected);
    }
}

TEST(WideToCodePage, ConvertsUpToTheFirstZeroUnit)
{
    struct Row {
        Bytes wide;
        std::optional<int> codePage;
        Text expected;
    };
    // Conversion stops at the first zero unit, so A\0\0\0B\0 gives only A. With no code page the
    // output is GBK, unlike the UTF-8 default of CodePageToWide; an unknown code page gives empty
    // text.
    const std::vector<Row> rows = {
        {Bytes(), std::nullopt, ""},
        {Bytes(2, '\0'), 65001, ""},
        {Bytes("\x60\x4F", 2), std::nullopt, kNi},
        {Bytes("\x60\x4F", 2), 936, kNi},
        {Bytes("\x60\x4F", 2), 65001, "你"},
        {Bytes("A\0\0\0B\0", 6), 0, "A"},
        {Bytes("A\0B", 3), 0, "A"}, // a trailing odd byte is no unit
        {Bytes("A\0", 2), 12345, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(WideToCodePage(row.wide, row.codePage), row.expected);
    }
}

TEST(WideToCodePage, RoundTripsThroughEachCodePage)
{
    // Each text goes to UTF-16 and back through one code page; the GBK rows use 936 and 0, the
    // UTF-8 rows 65001.
    const std::vector<std::pair<Text, int>> rows = {
        {kNi + kHao + "x y", 936},
        {kJou + "\\" + kNi, 0},
        {"你好, 世界 \xF0\x9F\x98\x80", 65001},
        {"plain", 65001},
    };
    for (const auto& [text, codePage] : rows) {
        SCOPED_TRACE(text);
        const Bytes wide = CodePageToWide(text, codePage);
        ASSERT_GE(wide.size(), 2u);
        // The last two bytes must be the zero unit.
        EXPECT_EQ(wide.substr(wide.size() - 2), Bytes(2, '\0'));
        // WideToCodePage stops at that zero unit, so it does not appear in the text.
        EXPECT_EQ(WideToCodePage(wide, codePage), text);
    }
}

TEST(FindText, StepsOverCharactersAndHonoursTheStart)
{
    struct Row {
        Text text;
        Text marker;
        int from;
        bool ignoreCase;
        int expected;
    };
    // Positions are 1-based; a start below 1 counts as 1 and one past the end gives -1. An empty
    // marker is found at 1 for any start within the text, and never in empty text.
    const std::vector<Row> rows = {
        {"abcabc", "c", 1, false, 3},
        {"abcabc", "c", 4, false, 6},
        {"abcabc", "c", 7, false, -1}, // one beyond the end
        {"abcabc", "c", 0, false, 3},
        {"abcabc", "c", -5, false, 3},
        {"abcabc", "x", 1, false, -1},
        {"abc", "", 1, false, 1},
        {"abc", "", 3, false, 1},
        {"abc", "", 4, false, -1},
        {"", "", 1, false, -1},
        {kJou + "\\", "\\", 1, false, 3},
        {kNi + kHao, kHao, 1, false, 3},
        {"\xC4"
         "abc",
         "a", 1, false, -1}, // the "a" is the lead byte's partner
        {"\xC4"
         "abca",
         "a", 1, false, 5}, // the byte search passes on to a character start
        {"\xC4"
         "a\xC4"
         "aa",
         "a", 3, false, 5},
        {"\xC4"
         "a\xC4"
         "aa",
         "a", 2, false, 2}, // the start counts as a character start
        {"\xC4"
         "a\xC4"
         "aa",
         "aa", 1, false, -1},
        {"set-cookie: a", "Set-Cookie:", 1, false, -1},
        {"set-cookie: a", "Set-Cookie:", 1, true, 1},
        {kTrailA, kTrailLowerA, 1, true, -1},
        {"ab", "abc", 1, false, -1},
    };
    // The search moves character by character: \xC4 takes the next byte as its partner, so an a
    // right after it is never a hit. In \xC4a\xC4aa from 3, the pair C4 a covers 3 and 4 and the
    // hit is at 5, and aa cannot start at 5 with one byte left. Starting at 2 lands mid-pair yet
    // counts as a character start. Ignoring case leaves trail bytes alone, so 81 41 never equals
    // 81 61.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text + " / " + row.marker + " from " + std::to_string(row.from));
        EXPECT_EQ(FindText(row.text, row.marker, row.from, row.ignoreCase), row.expected);
    }
}

TEST(ExtractBetween, TakesTheTextBetweenMarkers)
{
    struct Row {
        Text text;
        Text left;
        Text right;
        std::optional<int> start;
        bool ignoreCase;
        Text expected;
    };
    const Text quote = Gbk("#引号");
    // A missing marker, a right marker only before the left one, or a start past the text gives
    // empty text. Start is 1-based, so 5 skips past the first <a>; an empty left marker takes the
    // text from the start, and the 乗 row shows its backslash trail byte is not taken as a marker.
    const std::vector<Row> rows = {
        {"<a>x</a>", "<a>", "</a>", std::nullopt, false, "x"},
        {"<a></a>", "<a>", "</a>", std::nullopt, false, ""},
        {"<a>x", "<a>", "</a>", std::nullopt, false, ""},
        {"x</a>", "<a>", "</a>", std::nullopt, false, ""},
        {"</a>x<a>", "<a>", "</a>", std::nullopt, false, ""},
        {"", "<a>", "</a>", std::nullopt, false, ""},
        {"name=\"v\"", Gbk("name=#引号"), quote, std::nullopt, false, "v"},
        // Only the markers stand for quotes; the text is taken as it is.
        {quote + "x" + quote, quote, quote, std::nullopt, false, ""},
        {"<mp3dl>abc</mp3dl>", "mp3dl>", "</mp3dl", std::nullopt, false, "abc"},
        {"set-cookie: a=1;", "Set-Cookie:", ";", std::nullopt, false, ""},
        {"set-cookie: a=1;", "Set-Cookie:", ";", std::nullopt, true, " a=1"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", 5, false, "2"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", 0, false, "1"},
        {"<a>1</a>", "<a>", "</a>", 99, false, ""},
        {kNi + "<b>" + kHao + kNi + "</b>", "<b>", "</b>", std::nullopt, false, kHao + kNi},
        {kJou + "\\x\\", "\\", "\\", std::nullopt, false, "x"},
        {"abc]", "", "]", std::nullopt, false, "abc"},
        {"User-Agent: zevo\r\nHost: h", "User-Agent:", "\r\n", std::nullopt, false, " zevo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text + " between " + row.left + " and " + row.right);
        EXPECT_EQ(ExtractBetween(row.text, row.left, row.right, row.start, row.ignoreCase),
                  row.expected);
    }
}

TEST(ReplaceMany, AppliesEachPairToTheResultOfThePassBefore)
{
    struct Row {
        Text text;
        std::optional<int> count;
        std::optional<int> start;
        bool caseSensitive;
        std::vector<ReplacePair> pairs;
        Text expected;
    };
    // Arguments: text, count, start, caseSensitive, then the pairs. count caps replacements per
    // pair (0 replaces nothing, unset replaces all); start is 1-based, below 1 counts as 1, past
    // the end changes nothing. Each pair runs on the previous pair's output, which is how abcde
    // ends as fffff; inserted text is not searched again by the same pair, so a to aa on aa gives
    // aaaa. A pair with an empty search text is skipped.
    const std::vector<Row> rows = {
        {"a?b?c", std::nullopt, std::nullopt, false, {{"?", " "}}, "a b c"},
        {"aA", std::nullopt, std::nullopt, false, {{"A", "B"}}, "BB"},
        {"aA", std::nullopt, std::nullopt, true, {{"A", "B"}}, "aB"},
        {"xax", std::nullopt, std::nullopt, false, {{"A", "B"}}, "xBx"},
        {"XAX", std::nullopt, std::nullopt, false, {{"ab", "-"}, {"a", "b"}}, "XbX"},
        {"xax", std::nullopt, std::nullopt, true, {{"A", "B"}}, "xax"},
        {"?ab", std::nullopt, 2, false, {{"?", " "}}, "?ab"},
        {"a.b.c", 1, std::nullopt, false, {{".", "-"}}, "a-b.c"},
        {"a.b.c.b", 1, std::nullopt, false, {{".", "-"}, {"b", "B"}}, "a-B.c.b"},
        {"a.b.c", 0, std::nullopt, false, {{".", "-"}}, "a.b.c"},
        {"a.b.c", 5, std::nullopt, false, {{".", "-"}}, "a-b-c"},
        {kJou + "\\x", std::nullopt, std::nullopt, false, {{"\\", " "}}, kJou + " x"},
        {kTrailA, std::nullopt, std::nullopt, false, {{kTrailLowerA, "x"}}, kTrailA},
        {"aaaa", std::nullopt, 3, false, {{"a", "b"}}, "aabb"},
        {"aaaa", std::nullopt, 0, false, {{"a", "b"}}, "bbbb"},
        {"aaaa", std::nullopt, -2, false, {{"a", "b"}}, "bbbb"},
        {"aaaa", std::nullopt, 5, false, {{"a", "b"}}, "aaaa"},
        {"aaaa", 1, 2, false, {{"a", "b"}}, "abaa"},
        {"abcde",
         std::nullopt,
         std::nullopt,
         false,
         {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "e"}, {"e", "f"}},
         "fffff"},
        {"aa", std::nullopt, std::nullopt, false, {{"a", "aa"}}, "aaaa"},
        {"a-b-c", std::nullopt, std::nullopt, false, {{"-", ""}}, "abc"},
        {"abc", std::nullopt, std::nullopt, false, {{"", "x"}}, "abc"},
        {"", std::nullopt, std::nullopt, false, {{"a", "x"}}, ""},
        {kNi + "&" + kHao, std::nullopt, std::nullopt, false, {{"&", ", "}}, kNi + ", " + kHao},
        {"ABab", std::nullopt, std::nullopt, false, {{"ab", "-"}, {"", "x"}, {"-", "+"}}, "++"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // ReplaceMany takes exactly five pairs, so rows are padded with default pairs, which must
        // change nothing.
        ASSERT_LE(row.pairs.size(), 5u);
        std::vector<ReplacePair> pairs = row.pairs;
        pairs.resize(5);
        EXPECT_EQ(ReplaceMany(row.text, row.count, row.start, row.caseSensitive, pairs[0], pairs[1],
                              pairs[2], pairs[3], pairs[4]),
                  row.expected);
    }
}

} // namespace
} // namespace zevo
