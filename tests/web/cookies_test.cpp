// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Cookie text operations: merging, collecting from response headers, and the list and
// space helpers beneath them, including GBK character stepping.

#include <gtest/gtest.h>

#include <string>

#include "web/cookies.h"

namespace zevo {
namespace {

// GBK bytes used below: B0 A1 is one character, A1 A1 the ideographic space, and 81 41 a
// character whose second byte reads as the ASCII letter "A".
const Text kIdeoSpace = "\xA1\xA1";
const Text kChar = "\xB0\xA1";
const Text kTrailA = "\x81\x41";

// merged is both the returned text and the jar afterwards; freshAfter is the fresh text as
// MergeCookies leaves it.
struct MergeRow {
    const char* name;
    Text jar;
    Text fresh;
    Text merged;
    Text freshAfter;
};

class MergeCookiesTest : public ::testing::TestWithParam<MergeRow> {};

TEST_P(MergeCookiesTest, MergesAndRewritesBothArguments)
{
    const MergeRow& row = GetParam();
    Text jar = row.jar;
    Text fresh = row.fresh;
    // Both arguments are rewritten: the jar becomes the merged text and the fresh text loses its
    // spaces.
    const Text result = MergeCookies(jar, fresh);
    EXPECT_EQ(result, row.merged);
    EXPECT_EQ(jar, row.merged);
    EXPECT_EQ(fresh, row.freshAfter);
}

// In the worked example the fresh items come first with c=deleted dropped, then the old items
// whose names the fresh text lacks, so only a=1 follows. Names compare with letter case, a deleted
// value removes the old item and itself, only the first old item of a name is kept, and fresh
// items of one name are kept unless they repeat exactly.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeCookiesTest,
    ::testing::Values(MergeRow{"WorkedExample", "a=1; b=2; c=3", "b=20; c=deleted; d=4",
                               "b=20; d=4; a=1", "b=20;c=deleted;d=4"},
                      MergeRow{"BothEmpty", "", "", "", ""},
                      MergeRow{"EmptyJar", "", "a=1; b=2", "a=1; b=2", "a=1;b=2"},
                      MergeRow{"SpacesInsideValues", "v=x y", "w=p q", "w=pq; v=xy", "w=pq"},
                      MergeRow{"IdeographicSpaceRemoved", "k=1" + kIdeoSpace + "2", "", "k=12", ""},
                      MergeRow{"SpaceAcrossCharactersKept", "k=" + kChar + "\xA1\xB0", "",
                               "k=" + kChar + "\xA1\xB0", ""},
                      MergeRow{"FreshExactRepeat", "", "a=1; a=1", "a=1", "a=1;a=1"},
                      MergeRow{"FreshSameNameTwoValues", "", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
                      MergeRow{"OldSameNameOnlyFirst", "a=1; a=2", "", "a=1", ""},
                      MergeRow{"NamesKeepLetterCase", "A=1", "a=2", "a=2; A=1", "a=2"},
                      MergeRow{"DeletionRemovesOld", "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
                      MergeRow{"DeletionAlone", "", "a=deleted", "", "a=deleted"},
                      MergeRow{"OldDeletionMarkerDropped", "c=deleted", "a=1", "a=1", "a=1"},
                      MergeRow{"DeletedWithoutEqualsIsAnItem", "deleted", "", "deleted", ""},
                      MergeRow{"ItemWithoutEquals", "flag", "flag", "flag", "flag"},
                      MergeRow{"LeadingSeparator", ";a=1", "", "; a=1", ""},
                      MergeRow{"FreshWinsOverOld", "sid=1; lang=zh", "sid=2", "sid=2; lang=zh",
                               "sid=2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CollectRow {
    const char* name;
    Text headers;
    Text cookies;
    // headersAfter is the header text with every label respelled Set-Cookie.
    Text headersAfter;
};

class CollectResponseCookiesTest : public ::testing::TestWithParam<CollectRow> {};

TEST_P(CollectResponseCookiesTest, CollectsFirstPairsAndRespellsHeaders)
{
    const CollectRow& row = GetParam();
    Text headers = row.headers;
    // Labels are found without regard to case; each value is cut at its first semicolon, trimmed
    // and joined with "; ".
    EXPECT_EQ(CollectResponseCookies(headers), row.cookies);
    EXPECT_EQ(headers, row.headersAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CollectResponseCookiesTest,
    ::testing::Values(
        CollectRow{"NoCookieLine", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", "",
                   "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"},
        CollectRow{"Empty", "", "", ""},
        CollectRow{"WithoutAttributes", "Set-Cookie: sid=5", "sid=5", "Set-Cookie: sid=5"},
        CollectRow{"WithAttributes", "Set-Cookie: sid=5; path=/", "sid=5",
                   "Set-Cookie: sid=5; path=/"},
        CollectRow{"MixedCaseInOrder",
                   "HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\n\r\n",
                   "a=1; b=2",
                   "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n"},
        CollectRow{"NoColonGivesEmptyItem", "X-Set-Cookie-Hint; q\r\nSet-Cookie: b=2", "; b=2",
                   "X-Set-Cookie-Hint; q\r\nSet-Cookie: b=2"},
        CollectRow{"OnlyEmptyItem", "Set-Cookie2 x; y", "", "Set-Cookie2 x; y"},
        CollectRow{"EveryLabelRemovedWithoutSemicolon", "Set-Cookie: set-cookie:z=9", "z=9",
                   "Set-Cookie: Set-Cookie:z=9"},
        CollectRow{"IdeographicSpacesTrimmed",
                   "Set-Cookie:" + kIdeoSpace + " k=v " + kIdeoSpace + "; path=/", "k=v",
                   "Set-Cookie:" + kIdeoSpace + " k=v " + kIdeoSpace + "; path=/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitTextTest, SplitsAtCharacterStartsAndDropsOnlyAnEmptyTail)
{
    struct Row {
        Text text;
        Text separator;
        TextList items;
    };
    // The text splits only where the separator begins on a character start, so the A inside 81 41
    // and an A1 A1 made of two characters' halves are no separators. Every empty item stays except
    // an empty last one, so ; gives one empty item; an empty separator leaves the text whole.
    const Row rows[] = {
        {"", ";", {}},
        {"a;;b", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"a;", ";", {"a"}},
        {";", ";", {""}},
        {"a; b; c", "; ", {"a", "b", "c"}},
        {"a\r\nb\r\n\r\n", "\r\n", {"a", "b", ""}},
        {kTrailA + ";A", "A", {kTrailA + ";"}},
        {kChar + "\xA1\xB0", kIdeoSpace, {kChar + "\xA1\xB0"}},
        {"x" + kIdeoSpace + "y", kIdeoSpace, {"x", "y"}},
        {"abc", "", {"abc"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitText(row.text, row.separator), row.items)
            << "text '" << row.text << "' separator '" << row.separator << "'";
}

// RemoveSpaces drops every ASCII space and every whole A1 A1 character, keeping tab, CR and LF;
// TrimSpaces drops the same spaces only at both ends.
TEST(SpacesTest, RemovesAndTrimsAsciiAndIdeographicSpaces)
{
    struct Row {
        Text text;
        Text removed;
        Text trimmed;
    };
    const Row rows[] = {
        {" a b ", "ab", "a b"},
        {"", "", ""},
        {"   ", "", ""},
        {kIdeoSpace + " a" + kIdeoSpace + "b " + kIdeoSpace, "ab", "a" + kIdeoSpace + "b"},
        {"\ta b\r\n", "\tab\r\n", "\ta b\r\n"},
        // A1 A1 made of two characters' halves is no space.
        {kChar + "\xA1\xB0", kChar + "\xA1\xB0", kChar + "\xA1\xB0"},
        {" " + kChar + kIdeoSpace, kChar, kChar},
        // A lone lead byte at the end is a character of its own.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RemoveSpaces(row.text), row.removed) << "text '" << row.text << "'";
        EXPECT_EQ(TrimSpaces(row.text), row.trimmed) << "text '" << row.text << "'";
    }
}

TEST(CookieNameTest, TakesTrimmedTextBeforeFirstEquals)
{
    // The name is the trimmed text before the first equals sign, the whole trimmed item when there
    // is none, and empty when the item starts with =.
    const std::pair<Text, Text> rows[] = {
        {" sid = 42", "sid"},  {"flag", "flag"}, {"=x", ""},
        {"a=b=c", "a"},        {"", ""},         {kIdeoSpace + "n" + kIdeoSpace + "=1", "n"},
        {kChar + "=1", kChar},
    };
    for (const auto& [item, name] : rows)
        EXPECT_EQ(CookieName(item), name) << "item '" << item << "'";
}

TEST(ListTest, FindsItemsAndNames)
{
    const TextList list = {"a=1", "B=2", "", "a=1"};
    // FindListItem gives the 1-based index of the first exact, case-sensitive match, or -1.
    EXPECT_EQ(FindListItem(list, "a=1"), 1);
    EXPECT_EQ(FindListItem(list, "B=2"), 2);
    EXPECT_EQ(FindListItem(list, ""), 3);
    EXPECT_EQ(FindListItem(list, "b=2"), -1);
    EXPECT_EQ(FindListItem({}, "a"), -1);

    // An empty item has the empty name, which is why "" is found here but not in {"a=1"}.
    EXPECT_TRUE(HasCookieName(list, "a"));
    EXPECT_TRUE(HasCookieName(list, "B"));
    EXPECT_TRUE(HasCookieName(list, ""));
    EXPECT_FALSE(HasCookieName(list, "b"));
    EXPECT_FALSE(HasCookieName({"a=1"}, ""));
    EXPECT_FALSE(HasCookieName({}, "a"));
}

TEST(RemoveDuplicateItemsTest, KeepsFirstOfEachExactItem)
{
    struct Row {
        Text text;
        Text separator;
        Text result;
    };
    // Repeats are judged on the exact item, so a=1 and A=1 both stay; ;; gives empty text, and
    // ;a;;a keeps one empty item and one a.
    const Row rows[] = {
        {"a; b; a; c; b", "; ", "a; b; c"},
        {"", ";", ""},
        {";;", ";", ""},
        {";a;;a", ";", ";a"},
        {"x", ";", "x"},
        {"a=1; A=1; a=1", "; ", "a=1; A=1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RemoveDuplicateItems(row.text, row.separator), row.result)
            << "text '" << row.text << "'";
}

} // namespace
} // namespace zevo
