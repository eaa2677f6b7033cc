// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RegexObject: settings and their defaults, 1-based matches and groups over GBK texts,
// positions as byte offsets, failures as empty answers, copies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "text/gbk.h"
#include "text/regex_object.h"

namespace zevo {
namespace {

// Five lazy groups in order: rid, song name, album, whatever keys lie between album and artist,
// and artist.
const char* const kSongPattern =
    "rid':'(.*?)','songName':'(.*?)','album':'(.*?)','(.*?)artist':'(.*?)'";
// The group takes the charset name, and the optional [^\w] swallows an opening quote; because .
// never crosses a line feed, meta and charset must share a line.
const char* const kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

// One expected record, its fields in the order the pattern's groups 1 to 5 capture them.
struct Song {
    Text rid;
    Text name;
    Text album;
    Text between; // keys between album and artist, as the answer has them
    Text artist;
};

// One record of a search answer, keys spelled as given.
Text FormatRecord(const Song& song, bool upperKeys)
{
    // Upper-case keys only match when the regex ignores case.
    const Text rid = upperKeys ? "RID" : "rid";
    const Text name = upperKeys ? "SONGNAME" : "songName";
    const Text artist = upperKeys ? "ARTIST" : "artist";
    // The between text sits right before the artist key, so a non-empty between becomes lazy group
    // 4 and an empty one leaves group 4 empty.
    return "{'" + rid + "':'" + song.rid + "','" + name + "':'" + song.name + "','album':'"
           + song.album + "','" + song.between + artist + "':'" + song.artist
           + "','formats':'WMA96|MP3128|AAC48'}";
}

// Mixes GBK titles, an all-ASCII record, an empty album followed by extra keys, and a title with
// kana, so groups must land on whole GBK characters.
std::vector<Song> SampleSongs()
{
    return {
        {"MUSIC_6736927", Gbk("晴天"), Gbk("叶惠美"), "", Gbk("周杰伦")},
        {"MUSIC_228908", Gbk("稻香"), Gbk("魔杰座"), "albumid':'8871','", Gbk("周杰伦")},
        {"MUSIC_1002", "Let It Be", "Let It Be (Remastered)", "", "The Beatles"},
        {"MUSIC_77", Gbk("后来"), "", "albumid':'','albumpic':'x.jpg','", Gbk("刘若英")},
        {"MUSIC_31415", Gbk("乗り越えて"), Gbk("東京"), "", Gbk("歌手&乐队")},
    };
}

TEST(RegexObjectSongs, ExtractsEveryRecordOfASearchAnswer)
{
    const std::vector<Song> songs = SampleSongs();
    Text answer = "try {var jsondata={'total':'5','list':[";
    for (size_t i = 0; i < songs.size(); ++i)
        answer += (i ? ",\r\n" : "") + FormatRecord(songs[i], i == 2);
    answer += "]}}";

    RegexObject regex;
    // Arguments after the subject: case-sensitive false, multiline false, global true, quote
    // marker true.
    ASSERT_TRUE(regex.Create(kSongPattern, answer, false, false, true, true));
    // Global matching gives one match per record, numbered from 1.
    ASSERT_EQ(regex.MatchCount(), static_cast<int>(songs.size()));
    EXPECT_EQ(regex.SubmatchCount(), 5);
    for (size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i].rid);
        const int match = static_cast<int>(i) + 1;
        // Groups are read out of order to show any group of any match can be asked for at any
        // time.
        EXPECT_EQ(regex.SubmatchText(match, 2), songs[i].name);
        EXPECT_EQ(regex.SubmatchText(match, 5), songs[i].artist);
        EXPECT_EQ(regex.SubmatchText(match, 3), songs[i].album);
        EXPECT_EQ(regex.SubmatchText(match, 1), songs[i].rid);
        EXPECT_EQ(regex.SubmatchText(match, 4), songs[i].between);
        // Group 9 is past the five groups, so the answer is empty.
        EXPECT_EQ(regex.SubmatchText(match, 9), "");
    }
}

TEST(RegexObjectSongs, CaseRuleDecidesWhetherUpperCaseKeysMatch)
{
    const Song song = SampleSongs().front();
    const Text answer = FormatRecord(song, true);
    RegexObject regex;
    // Same pattern and subject; only the case flag, the third argument, moves the count from 1 to
    // 0.
    ASSERT_TRUE(regex.Create(kSongPattern, answer, false, false, true, true));
    EXPECT_EQ(regex.MatchCount(), 1);
    // Create can be called again on one object; the new results replace the old ones.
    ASSERT_TRUE(regex.Create(kSongPattern, answer, true, false, true, true));
    EXPECT_EQ(regex.MatchCount(), 0);
    // With no match, asking for match 1 gives empty text rather than failing.
    EXPECT_EQ(regex.SubmatchText(1, 1), "");
}

// Create gets only pattern and subject here, so the defaults apply; case is ignored, which is why
// META and CHARSET match.
TEST(RegexObjectCharset, FindsTheDeclaredCharsetWithDefaultFlags)
{
    struct Row {
        Text head;
        int count;
        Text charset;
    };
    // The line-feed row fails because . never crosses \n, and the CRLF row fails the same way even
    // though . does cross \r; the two-meta row gives two matches while SubmatchText(1, 1) reads
    // the first.
    const std::vector<Row> rows = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", 1, "gb2312"},
        {"<head><meta charset=\"utf-8\"><title>t</title>", 1, "utf-8"},
        {"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; CHARSET=UTF-8\">", 1, "UTF-8"},
        {"<meta name=\"x\">\n<p>charset=big5</p>", 0, ""},
        {"<meta name=\"x\">\r\n<p>charset=big5</p>", 0, ""},
        {Gbk("<head>\r\n<title>酷我音乐</title>\r\n<meta content=\"text/html; charset=gbk\" />"), 1,
         "gbk"},
        {"<meta charset='windows-1252'><meta charset='utf-8'>", 2, "windows-1252"},
        {"<html><body>no declaration</body></html>", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.head);
        RegexObject regex;
        // A fresh object per row, so no result carries over from one row into the next.
        ASSERT_TRUE(regex.Create(kCharsetPattern, row.head));
        EXPECT_EQ(regex.MatchCount(), row.count);
        EXPECT_EQ(regex.SubmatchText(1, 1), row.charset);
    }
}

// An unset flag (nullopt) takes the default: case ignored, multiline on, global on, as the rows
// with none show.
TEST(RegexObjectFlags, DefaultsAndGivenFlagsDecideTheMatches)
{
    struct Row {
        Text pattern;
        Text subject;
        std::optional<bool> caseSensitive;
        std::optional<bool> multiline;
        std::optional<bool> global;
        std::vector<Text> matches;
    };
    const auto none = std::nullopt;
    // The α rows show case folding also reaches GBK Greek letters; a$ on a\n without multiline
    // finds nothing, so $ does not match before a final line feed.
    const std::vector<Row> rows = {
        {"ABC", "abc", none, none, none, {"abc"}},
        {"ABC", "abc", false, none, none, {"abc"}},
        {"ABC", "abc", true, none, none, {}},
        {Gbk("α"), Gbk("Α"), none, none, none, {Gbk("Α")}},
        {Gbk("α"), Gbk("Α"), true, none, none, {}},
        {"a", "banana", none, none, none, {"a", "a", "a"}},
        {"a", "banana", none, none, false, {"a"}},
        {"^b", "a\nb", none, none, none, {"b"}},
        {"^b", "a\nb", none, false, none, {}},
        {"a$", "a\nb", none, true, none, {"a"}},
        {"a$", "a\nb", none, false, none, {}},
        {"a$", "a\n", none, false, none, {}},
        {"^\\w$", "a\r\nb\r\nc", none, true, none, {"a", "b", "c"}},
        {"^\\w$", "a\rb", none, true, none, {"a", "b"}},
        {"^", "a\nb\n", none, true, none, {"", "", ""}},
        {"[$^]", "^$", none, true, none, {"^", "$"}},
        {"\\$\\^", "$^", none, true, none, {"$^"}},
        {"a.b", "a\nb", none, none, none, {}},
        {"a.b", "a\rb", none, none, none, {"a\rb"}},
        {"<(.*?)>", "<a><b>", none, none, none, {"<a>", "<b>"}},
        {"<(.*)>", "<a><b>", none, none, none, {"<a><b>"}},
        {"x*", "abc", none, none, none, {"", "", "", ""}},
        {"a*", "baaa", none, none, none, {"", "aaa", ""}},
        {"\\w+", Gbk("中文abc"), none, none, none, {"abc"}},
        {"[^\\w]", Gbk("中a"), none, none, none, {Gbk("中")}},
        {"^.$", Gbk("中"), none, none, none, {Gbk("中")}},
        {".", Gbk("中文"), none, none, none, {Gbk("中"), Gbk("文")}},
        {Gbk("文"), Gbk("中文"), none, none, none, {Gbk("文")}},
        {"\\\\", Gbk("乗\\"), none, none, none, {"\\"}},
        {"x", "", none, none, none, {}},
        {"x*", "", none, none, none, {""}},
    };
    // In multiline mode a carriage return ends a line like a line feed, so a\rb gives two
    // one-letter lines; ^ on a\nb\n gives three empty matches, at the start and after each line
    // feed. Empty matches advance one position: x* on abc matches at offsets 0 to 3, and a* on
    // baaa gives empty, aaa, empty.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern + " on " + row.subject);
        RegexObject regex;
        ASSERT_TRUE(
            regex.Create(row.pattern, row.subject, row.caseSensitive, row.multiline, row.global));
        ASSERT_EQ(regex.MatchCount(), static_cast<int>(row.matches.size()));
        for (size_t i = 0; i < row.matches.size(); ++i)
            EXPECT_EQ(regex.MatchText(static_cast<int>(i) + 1), row.matches[i])
                << "match " << i + 1;
        // One past the last match gives empty text.
        EXPECT_EQ(regex.MatchText(static_cast<int>(row.matches.size()) + 1), "");
    }
}

TEST(RegexObjectQuotes, QuoteMarkerStandsForADoubleQuoteOnlyWhenAsked)
{
    // The quote marker appears twice, around the group.
    const Text pattern = Gbk("a#引号(\\w+)#引号");
    struct Row {
        Text subject;
        std::optional<bool> quoteMarker;
        int count;
        Text group;
    };
    // With the marker on, the pattern looks for real double quotes and no longer matches the
    // marker text; off or unset, the marker is matched literally.
    const std::vector<Row> rows = {
        {"a\"xy\"", true, 1, "xy"},          {"a\"xy\"", false, 0, ""},
        {"a\"xy\"", std::nullopt, 0, ""},    {Gbk("a#引号xy#引号"), false, 1, "xy"},
        {Gbk("a#引号xy#引号"), true, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subject);
        RegexObject regex;
        // The quote marker is the sixth argument; the three flags before it stay at their
        // defaults.
        ASSERT_TRUE(regex.Create(pattern, row.subject, std::nullopt, std::nullopt, std::nullopt,
                                 row.quoteMarker));
        EXPECT_EQ(regex.MatchCount(), row.count);
        EXPECT_EQ(regex.SubmatchText(1, 1), row.group);
    }
}

TEST(RegexObjectPattern, GetPatternReportsThePatternAsUsed)
{
    RegexObject regex;
    // Before any Create the pattern is empty.
    EXPECT_EQ(regex.GetPattern(), "");
    regex.Create(Gbk("name=#引号(.*?)#引号"), "", std::nullopt, std::nullopt, std::nullopt, true);
    // With the marker on, GetPattern gives the pattern with each marker turned into a double
    // quote.
    EXPECT_EQ(regex.GetPattern(), "name=\"(.*?)\"");
    regex.Create("plain(x)", "", std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(regex.GetPattern(), "plain(x)");
    regex.Create(Gbk("#引号"), "", std::nullopt, std::nullopt, std::nullopt, false);
    // With the marker off, the marker text stays in the pattern.
    EXPECT_EQ(regex.GetPattern(), Gbk("#引号"));
    // A rejected pattern is still the pattern that was set.
    EXPECT_FALSE(regex.Create("(abc", "abc"));
    EXPECT_EQ(regex.GetPattern(), "(abc");
}

TEST(RegexObjectFailures, RejectedPatternsAndBadIndicesGiveEmptyAnswers)
{
    // Each pattern is rejected: an unclosed group, an unopened group, an unfinished class, a
    // reversed {2,1} range, and a quantifier with nothing before it.
    for (const char* pattern : {"(abc", "abc)", "[a-", "a{2,1}", "*a"}) {
        SCOPED_TRACE(pattern);
        RegexObject regex;
        EXPECT_FALSE(regex.Create(pattern, "abc abc"));
        EXPECT_EQ(regex.MatchCount(), 0);
        EXPECT_EQ(regex.SubmatchCount(), 0);
        EXPECT_EQ(regex.MatchText(1), "");
        EXPECT_EQ(regex.SubmatchText(1, 1), "");
        // Replace on a failed object gives empty text, not the subject.
        EXPECT_EQ(regex.Replace("x"), "");
    }

    // A never-created object answers the same way as a failed one.
    RegexObject fresh;
    EXPECT_EQ(fresh.MatchCount(), 0);
    EXPECT_EQ(fresh.SubmatchCount(), 0);
    EXPECT_EQ(fresh.MatchText(1), "");
    EXPECT_EQ(fresh.SubmatchText(1, 1), "");
    EXPECT_EQ(fresh.Replace("x"), "");

    RegexObject regex;
    // The optional (b) takes no part on acde, so group 2 is unset while groups 3 to 5 keep their
    // numbers from the pattern.
    ASSERT_TRUE(regex.Create("(a)(b)?(c)(d)(e)", "acde"));
    ASSERT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubmatchCount(), 5);
    struct Row {
        int match;
        int group;
        Text expected;
    };
    const std::vector<Row> rows = {
        {1, 1, "a"}, {1, 2, ""},  {1, 3, "c"}, {1, 5, "e"}, {1, 6, ""},  {1, 9, ""},
        {1, 0, ""},  {1, -1, ""}, {0, 1, ""},  {2, 1, ""},  {-3, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.match) + "/" + std::to_string(row.group));
        // Preset to a value the call must overwrite, so an empty answer is seen to report -1.
        int position = 12345;
        EXPECT_EQ(regex.SubmatchText(row.match, row.group, &position), row.expected);
        if (row.expected.empty()) {
            // Every empty answer here, whether an unset group or a bad match or group index, sets
            // the position to -1.
            EXPECT_EQ(position, -1);
        }
    }
    EXPECT_EQ(regex.MatchText(0), "");
    EXPECT_EQ(regex.MatchText(2), "");

    // A failed Create leaves nothing of the one before.
    EXPECT_FALSE(regex.Create("(", "acde"));
    // The failed Create clears the earlier match as well.
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
}

TEST(RegexObjectFailures, EngineGivingUpLeavesNoMatches)
{
    // Exponential backtracking runs into the engine's match limit instead of hanging.
    const Text subject = Text(40, 'a') + "c";
    RegexObject regex;
    // On 40 a's and a c, every way of splitting the a's among a and aa is tried before $ fails, so
    // the engine stops and Create returns false with no matches.
    EXPECT_FALSE(regex.Create("(a|aa)+$", subject, std::nullopt, false));
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    // The pattern is kept even though the search gave up.
    EXPECT_EQ(regex.GetPattern(), "(a|aa)+$");
    // Repeated groups over a long subject need more than the engine's default JIT stack.
    Text pairs;
    // 5000 pairs make a 10000-byte subject.
    for (int i = 0; i < 5000; ++i)
        pairs += "ab";
    // Unlike the backtracking case above, this long repetition must run to the end and succeed.
    ASSERT_TRUE(regex.Create("((a)|b)+", pairs));
    EXPECT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.MatchText(1), pairs);
    // A repeated group keeps its last capture: group 1 ends on the final b, while group 2 keeps
    // the a from the last pair because the b branch does not reset it.
    EXPECT_EQ(regex.SubmatchText(1, 1), "b");
    EXPECT_EQ(regex.SubmatchText(1, 2), "a");
}

TEST(RegexObjectPositions, GiveTheByteOffsetInTheGbkSubject)
{
    struct Row {
        const char* label;
        Text pattern;
        Text subject;
        int match;
        int group; // 0 asks MatchText
        Text text;
        int position;
    };
    const Text before = Gbk("歌曲："); // three two-byte characters
    // Offsets are 0-based bytes: after the three characters rid=123 starts at 6 and its group at 6
    // + 4 = 10; in 甲名乙名丙 the second match 名丙 begins at 6 and its group 丙 at 8; $ on 中文 lies at 4,
    // the end. Bytes forming no GBK pair still count one byte each.
    const std::vector<Row> rows = {
        {"match after Chinese", "rid=(\\d+)", before + "rid=123", 1, 0, "rid=123", 6},
        {"group after Chinese", "rid=(\\d+)", before + "rid=123", 1, 1, "123", 10},
        {"repeated text", "abc", "abc" + Gbk("中") + "abc", 2, 0, "abc", 5},
        {"repeated group", "(b)", "bab", 2, 1, "b", 2},
        {"Chinese group", Gbk("名(.)"), Gbk("甲名乙名丙"), 2, 1, Gbk("丙"), 8},
        {"empty match at the end", "$", Gbk("中文"), 1, 0, "", 4},
        {"single-byte euro", "abc",
         "\x80"
         "abc",
         1, 0, "abc", 1},
        {"invalid byte", "abc",
         "\xFF"
         "abc",
         1, 0, "abc", 1},
        {"lead byte with a bad partner", "abc", "\x81 abc", 1, 0, "abc", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(row.pattern, row.subject));
        // Preset so the test sees the call write a real offset.
        int position = -99;
        const Text text = row.group == 0 ? regex.MatchText(row.match, &position)
                                         : regex.SubmatchText(row.match, row.group, &position);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(position, row.position);
        ASSERT_GE(position, 0);
        // The offset must point at the bytes returned: substr at that position gives the same
        // text.
        EXPECT_EQ(row.subject.substr(static_cast<size_t>(position), text.size()), text);
    }
}

TEST(RegexObjectReplace, ReplacesTheMatchesOfTheStoredSubject)
{
    struct Row {
        Text pattern;
        Text subject;
        std::optional<bool> global;
        Text replacement;
        Text expected;
    };
    // Replace works on the subject stored by Create and follows its global flag, so with global
    // off only a1 is replaced; an unset group gives nothing, as [$2] on the a match shows, and a
    // pattern that never matches returns the subject unchanged.
    const std::vector<Row> rows = {
        {"a(\\d)", "a1a2", std::nullopt, "<$1>", "<1><2>"},
        {"a(\\d)", "a1a2", false, "<$1>", "<1>a2"},
        {"A", "aAa", std::nullopt, "", ""},
        {Gbk("中"), Gbk("中文中"), std::nullopt, Gbk("英"), Gbk("英文英")},
        {"x", "abc", std::nullopt, "y", "abc"},
        {"(a)|(b)", "ab", std::nullopt, "[$2]", "[][b]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subject);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(row.pattern, row.subject, std::nullopt, std::nullopt, row.global));
        const int count = regex.MatchCount();
        // Replace leaves the match results alone and gives the same text when called again.
        EXPECT_EQ(regex.Replace(row.replacement), row.expected);
        EXPECT_EQ(regex.MatchCount(), count);
        EXPECT_EQ(regex.Replace(row.replacement), row.expected);
    }
}

TEST(RegexObjectCopies, ShareResultsAndKeepThemAcrossLaterCreates)
{
    RegexObject original;
    ASSERT_TRUE(original.Create("(\\w)(\\d)", "a1 b2 c3"));
    // The copy answers from the original's results, including Replace.
    RegexObject copy(original);
    EXPECT_EQ(copy.MatchCount(), 3);
    EXPECT_EQ(copy.SubmatchText(2, 1), "b");
    EXPECT_EQ(copy.GetPattern(), "(\\w)(\\d)");
    EXPECT_EQ(copy.Replace("$2"), "1 2 3");

    // Creating the original again does not touch the copy, which still has its three matches.
    ASSERT_TRUE(original.Create("z", "zz"));
    EXPECT_EQ(original.MatchCount(), 2);
    EXPECT_EQ(copy.MatchCount(), 3);
    EXPECT_EQ(copy.MatchText(3), "c3");
    int position = 0;
    EXPECT_EQ(copy.SubmatchText(3, 2, &position), "3");
    // In a1 b2 c3 the digit of the third match sits at byte 7.
    EXPECT_EQ(position, 7);

    RegexObject assigned;
    assigned = copy;
    EXPECT_EQ(assigned.MatchText(1), "a1");
    // The moved-to object keeps the results; the moved-from one is not used again.
    RegexObject moved(std::move(assigned));
    EXPECT_EQ(moved.MatchText(2), "b2");
    EXPECT_EQ(moved.SubmatchCount(), 2);

    // Copying a fresh object gives an empty pattern and no matches.
    const RegexObject freshCopy{RegexObject()};
    EXPECT_EQ(freshCopy.GetPattern(), "");
    EXPECT_EQ(freshCopy.MatchCount(), 0);
}

TEST(RegexObjectSubject, AbsentSubjectIsTheEmptyText)
{
    RegexObject regex;
    // An empty subject is valid input: Create succeeds and finds nothing, and a has no groups, so
    // SubmatchCount is 0.
    EXPECT_TRUE(regex.Create("a", Text()));
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubmatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    // Replace over the empty subject is empty.
    EXPECT_EQ(regex.Replace("b"), "");
}

// Compiled patterns are kept and shared between objects and threads: objects on several
// threads, each with its own pattern set and flags, must still see only their own matches.
TEST(RegexObjectThreads, ObjectsOnSeveralThreadsKeepTheirOwnPatternsAndFlags)
{
    struct Row {
        Text pattern;
        std::optional<bool> caseSensitive;
        Text subject;
        int matches;
    };
    const std::vector<Row> rows = {
        {kCharsetPattern, std::nullopt, "<META charset=utf-8>", 1},
        {kCharsetPattern, true, "<META charset=utf-8>", 0},
        {"(a)(b)?", std::nullopt, "abaA", 3},
        {"(a)(b)?", true, "abaA", 2},
    };
    // One counter per thread, so each thread writes only its own slot, and the counts are read
    // only after join.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&rows, &failures, t] {
            for (int round = 0; round < 200; ++round) {
                // With four rows and four threads, each thread starts on a different row and every
                // thread cycles through all four.
                const Row& row = rows[(t + static_cast<size_t>(round)) % rows.size()];
                RegexObject regex;
                // A false Create or a wrong count is a failure; the rows pair the same pattern
                // with different case flags, so results carrying another row's settings show up as
                // a wrong count.
                if (!regex.Create(row.pattern, row.subject, row.caseSensitive)
                    || regex.MatchCount() != row.matches)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < failures.size(); ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
} // namespace zevo
