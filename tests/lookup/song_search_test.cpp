// Searching a keyword and filling the song list from the service's answer.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lookup/address_resolution.h"
#include "lookup/song_search.h"
#include "lookup_fixture.h"
#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo::test {
namespace {

constexpr const char* kSearchTarget =
    "/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=";

Text ClickToResolve() { return Gbk("点击召唤地址"); }
Text NothingFound() { return Gbk("没有找到歌曲，尝试减少或者换一个关键词吧"); }
Text AskForKeyword() { return Gbk("你要听什么歌尽管跟我说=^_^= "); }

FakeSong SongNamed(std::string rid, std::string name, std::string artist, std::string album)
{
    FakeSong song;
    song.rid = std::move(rid);
    song.name = std::move(name);
    song.artist = std::move(artist);
    song.album = std::move(album);
    song.albumId = "1";
    song.artistId = "2";
    return song;
}

struct KeywordCase {
    const char* keyword;  // UTF-8, turned into the program's GBK text
    const char* sent;
};

void PrintTo(const KeywordCase& c, std::ostream* os)
{
    *os << c.keyword;
}

class KeywordEncodingTest : public LookupTest,
                            public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordEncodingTest, SendsEveryByteOfTheUtf8KeywordEscaped)
{
    SearchFor(GetParam().keyword);

    const std::vector<std::string> targets = service.RequestTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], std::string(kSearchTarget) + GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Keywords, KeywordEncodingTest,
                         ::testing::Values(KeywordCase{"abc", "%61%62%63"},
                                           KeywordCase{"你", "%E4%BD%A0"},
                                           KeywordCase{"a b", "%61%20%62"},
                                           KeywordCase{"周杰伦+1", "%E5%91%A8%E6%9D%B0%E4%BC%A6%2B%31"},
                                           // GBK holds none of these: sent as typed.
                                           KeywordCase{"Björk", "%42%6A%C3%B6%72%6B"},
                                           KeywordCase{"아이유", "%EC%95%84%EC%9D%B4%EC%9C%A0"},
                                           KeywordCase{"🎵", "%F0%9F%8E%B5"}));

TEST_F(LookupTest, FillsOneNumberedRowPerRecordInAnswerOrder)
{
    service.AddSong(SongNamed("MUSIC_901", "Rain One", "Singer A", "Album A"));
    service.AddSong(SongNamed("MUSIC_902", "Rain Two", "Singer B", "Album B"));
    service.AddSong(SongNamed("MUSIC_903", "雨 Rain", "歌手", "专辑"));

    SearchFor("rain");

    ASSERT_EQ(songs.RowCount(), 3);
    const std::vector<SongListStore::Row> expected = {
        {"1", "Rain One", "Singer A", "Album A", "MUSIC_901", ClickToResolve(), "", ""},
        {"2", "Rain Two", "Singer B", "Album B", "MUSIC_902", ClickToResolve(), "", ""},
        {"3", Gbk("雨 Rain"), Gbk("歌手"), Gbk("专辑"), "MUSIC_903", ClickToResolve(), "", ""},
    };
    EXPECT_EQ(songs.Snapshot(), expected);
    EXPECT_TRUE(desktop.Messages().empty());
}

// The search runs on the GUI thread and lets its window events run through the context's
// pump while the page loads (once per header line and around decoding); a resolution, on a
// worker, has none to run.
TEST_F(LookupTest, SearchPumpsEventsThroughItsContextAndResolutionDoesNot)
{
    service.AddSong(SongNamed("MUSIC_901", "Rain One", "Singer A", "Album A"));
    SearchFor("rain");
    ASSERT_EQ(songs.RowCount(), 1);
    const int afterSearch = eventPumps.load();
    EXPECT_GE(afterSearch, 3);
    songs.SetSelectedRow(0);
    ResolveSongAddress(context);
    EXPECT_EQ(eventPumps.load(), afterSearch);
}

TEST_F(LookupTest, ReadsRecordsWithExtraKeysBeforeTheSinger)
{
    FakeSong song = SongNamed("MUSIC_911", "Extra", "The Singer", "The Album");
    song.extraKeys = {{"mvflag", "1"}, {"mkvrid", "MV_1"}, {"subartist", "not this one"}};
    service.AddSong(song);

    SearchFor("extra");

    ASSERT_EQ(songs.RowCount(), 1);
    EXPECT_EQ(songs.GetCell(0, kColumnName), "Extra");
    EXPECT_EQ(songs.GetCell(0, kColumnAlbum), "The Album");
    // The first key ending in "artist" after the album wins.
    EXPECT_EQ(songs.GetCell(0, kColumnSinger), "not this one");
}

TEST_F(LookupTest, ListsTheCatalogueSongsOfASinger)
{
    SearchFor("周杰伦");

    std::vector<Text> rids;
    for (const FakeSong& song : service.Songs())
        if (song.artist == "周杰伦")
            rids.push_back(song.rid);
    ASSERT_EQ(songs.RowCount(), static_cast<int>(rids.size()));
    for (int row = 0; row < songs.RowCount(); ++row) {
        EXPECT_EQ(songs.GetCell(row, kColumnRid), rids[static_cast<size_t>(row)]);
        EXPECT_EQ(songs.GetCell(row, kColumnSinger), Gbk("周杰伦"));
        EXPECT_EQ(songs.GetCell(row, kColumnNumber), std::to_string(row + 1));
    }
}

struct CleanupCase {
    const char* what;
    SongColumn column;
    const char* value;     // UTF-8, as the service writes it
    const char* shown;     // UTF-8 of the GBK text expected in the column
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << c.what;
}

class CleanupTest : public LookupTest, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(CleanupTest, ShowsTheCleanedText)
{
    const CleanupCase& c = GetParam();
    // The other fields carry the keyword, so the field under test may hold anything.
    FakeSong song = SongNamed("MUSIC_920", "Cleaner", "Cleaner", "Cleaner");
    if (c.column == kColumnName)
        song.name = c.value;
    else if (c.column == kColumnSinger)
        song.artist = c.value;
    else
        song.album = c.value;
    service.AddSong(song);

    SearchFor("cleaner");

    ASSERT_EQ(songs.RowCount(), 1) << c.what;
    EXPECT_EQ(songs.GetCell(0, c.column), Gbk(c.shown)) << c.what;
    EXPECT_EQ(songs.GetCell(0, kColumnRid), "MUSIC_920") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CleanupTest,
    ::testing::Values(
        CleanupCase{"name: slash, colon, asterisk", kColumnName, "A/B:C*D", "A B C D"},
        CleanupCase{"name: question mark and backslash", kColumnName, "Why?\\Not", "Why  Not"},
        CleanupCase{"name: quote, less, greater, bar", kColumnName, "\"<x>|y", "  x  y"},
        CleanupCase{"name: ampersand kept", kColumnName, "R&B", "R&B"},
        CleanupCase{"name: character GBK lacks", kColumnName, "X강Y", "X Y"},
        CleanupCase{"name: second bytes that look like \\ and |", kColumnName, "乗億亅", "乗億亅"},
        CleanupCase{"singer: ampersand", kColumnSinger, "X&Y", "X、Y"},
        CleanupCase{"singer: vertical bar", kColumnSinger, "X|Y", "X Y"},
        CleanupCase{"singer: all nine", kColumnSinger, "a?b\\c/d:e\"f<g>h|i*j",
                    "a b c d e f g h i j"},
        // HTML references are decoded first; what they stand for is then cleaned.
        CleanupCase{"singer: references", kColumnSinger, "Simon&nbsp;&amp;&nbsp;Garfunkel",
                    "Simon 、 Garfunkel"},
        CleanupCase{"name: nbsp", kColumnName, "Hey&nbsp;Jude", "Hey Jude"},
        CleanupCase{"name: decoded slash and quote", kColumnName, "AC&#47;DC &quot;Live&quot;",
                    "AC DC  Live "},
        CleanupCase{"name: decoded ampersand kept", kColumnName, "R&amp;B", "R&B"},
        CleanupCase{"name: numeric GBK character", kColumnName, "&#20320;&#x597D;", "你好"},
        CleanupCase{"name: zero and character GBK lacks", kColumnName, "a&#0;b&#xAC15;c",
                    "a b c"},
        CleanupCase{"name: unterminated", kColumnName, "Tom &amp Jerry", "Tom &amp Jerry"},
        CleanupCase{"singer: decoded less and greater", kColumnSinger, "&lt;x&gt;", " x "},
        CleanupCase{"album: decoded question mark", kColumnAlbum, "Why&#63;", "Why "},
        CleanupCase{"album: decoded ampersand and apostrophe", kColumnAlbum,
                    "Rock &amp; Roll&#39;s", "Rock & Roll's"},
        CleanupCase{"album: question mark", kColumnAlbum, "Why?", "Why "},
        CleanupCase{"album: slash and colon kept", kColumnAlbum, "AC/DC: Live*", "AC/DC: Live*"}),
    [](const ::testing::TestParamInfo<CleanupCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(LookupTest, SearchWithoutResultEmptiesTheListAndSaysSo)
{
    SearchFor("周杰伦");
    ASSERT_GT(songs.RowCount(), 0);

    SearchFor("no such song anywhere");

    EXPECT_EQ(songs.RowCount(), 0);
    const std::vector<RecordedMessage> messages = desktop.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NothingFound());
    EXPECT_EQ(messages[0].icon, kIconInformation);
}

TEST_F(LookupTest, EmptyKeywordAsksForOneAndSendsNothing)
{
    SearchFor("周杰伦");
    const std::vector<SongListStore::Row> before = songs.Snapshot();
    const size_t requests = service.RequestTargets().size();

    SetKeyword("");
    SearchSongs(context);

    EXPECT_EQ(service.RequestTargets().size(), requests);
    EXPECT_EQ(songs.Snapshot(), before);
    const std::vector<RecordedMessage> messages = desktop.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, AskForKeyword());
    EXPECT_EQ(messages[0].icon, kIconInformation);
}

TEST_F(LookupTest, RefusedSearchRequestEndsAsNothingFound)
{
    SearchFor("周杰伦");
    ASSERT_GT(songs.RowCount(), 0);
    const ClosedPort refusing;
    context.hosts.player = "127.0.0.1:" + std::to_string(refusing.Port());

    SetKeyword("周杰伦");
    SearchSongs(context);

    EXPECT_EQ(songs.RowCount(), 0);
    const std::vector<RecordedMessage> messages = desktop.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NothingFound());
    EXPECT_EQ(messages[0].icon, kIconInformation);
}

TEST_F(LookupTest, FillingReplacesEveryEarlierRow)
{
    SearchFor("周杰伦");
    songs.SetCell(0, kColumnMp3OrStatus, "http://old/resource/a.mp3");
    songs.SetCell(0, kColumnAac, "http://old/resource/a.aac");

    FakeSong only = SongNamed("MUSIC_930", "Only", "One", "Album");
    FillSongList(context, Utf8ToAnsi(FakeMusicService::FormatSearchAnswer({only})));

    const std::vector<SongListStore::Row> expected = {
        {"1", "Only", "One", "Album", "MUSIC_930", ClickToResolve(), "", ""}};
    EXPECT_EQ(songs.Snapshot(), expected);
}

} // namespace
} // namespace zevo::test
