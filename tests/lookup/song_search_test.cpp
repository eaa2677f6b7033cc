// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Searching a keyword and filling the song list from the service's answer.

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lookup/address_resolution.h"
#include "lookup/song_search.h"
#include "lookup_fixture.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo::test {
namespace {

// Every search request starts with this target, and the escaped keyword follows key= directly.
constexpr const char* kSearchTarget = "/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=";

// The text each new row shows in its status column until its address is resolved.
Text ClickToResolve()
{
    return Gbk("点击召唤地址");
}
// Shown as an information message when a search finds no song.
Text NothingFound()
{
    return Gbk("没有找到歌曲，尝试减少或者换一个关键词吧");
}
// Shown when the keyword is empty. The trailing space belongs to the expected text, since messages
// are compared exactly.
Text AskForKeyword()
{
    return Gbk("你要听什么歌尽管跟我说=^_^= ");
}

// A catalogue song with fixed album and artist ids, which no test here checks.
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
    const char* keyword; // UTF-8, turned into the program's GBK text
    const char* sent;
};

void PrintTo(const KeywordCase& c, std::ostream* os)
{
    *os << c.keyword;
}

class KeywordEncodingTest : public LookupTest, public ::testing::WithParamInterface<KeywordCase> {};

// Every byte is escaped, ASCII letters too: "abc" goes as %61%62%63, and '+' as %2B, so it cannot
// be read as a space.
TEST_P(KeywordEncodingTest, SendsEveryByteOfTheUtf8KeywordEscaped)
{
    SearchFor(GetParam().keyword);

    const std::vector<std::string> targets = service.RequestTargets();
    // A search sends exactly one request to the service.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], std::string(kSearchTarget) + GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordEncodingTest,
    ::testing::Values(KeywordCase{"abc", "%61%62%63"}, KeywordCase{"你", "%E4%BD%A0"},
                      KeywordCase{"a b", "%61%20%62"},
                      KeywordCase{"周杰伦+1", "%E5%91%A8%E6%9D%B0%E4%BC%A6%2B%31"},
                      // GBK holds none of these: sent as typed.
                      KeywordCase{"Björk", "%42%6A%C3%B6%72%6B"},
                      KeywordCase{"아이유", "%EC%95%84%EC%9D%B4%EC%9C%A0"},
                      KeywordCase{"🎵", "%F0%9F%8E%B5"}));

// Rows are numbered from 1 as text. CJK fields are held as GBK, ASCII fields stay as they were,
// and the last two cells start empty.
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
    // Snapshot compares every cell of every row at once.
    EXPECT_EQ(songs.Snapshot(), expected);
    // A search that finds songs shows no message.
    EXPECT_TRUE(desktop.Messages().empty());
}

// A reader of the list (the window's model, on another thread) hears of the clear and of
// each row once, and never finds a row half filled.
TEST_F(LookupTest, EachRowReachesTheListWholeInOneChange)
{
    std::vector<FakeSong> found;
    // Gives the rids MUSIC_941 to MUSIC_943, one per number.
    for (const std::string number : {"1", "2", "3"})
        found.push_back(SongNamed("MUSIC_94" + number, "Song " + number, "Singer", "Album"));
    int changes = 0;
    std::vector<std::string> halfRows;
    // The observer runs on each change of the list and checks every row present at that moment. A
    // row lacking its number, name, rid or the placeholder counts as half filled.
    songs.SetObserver([this, &changes, &halfRows] {
        ++changes;
        for (const SongListStore::Row& row : songs.Snapshot()) {
            if (row[kColumnNumber].empty() || row[kColumnName].empty() || row[kColumnRid].empty()
                || row[kColumnMp3OrStatus] != ClickToResolve())
                halfRows.push_back(row[kColumnNumber] + "|" + row[kColumnName]);
        }
    });
    // FillSongList is fed the formatted answer directly, converted by Utf8ToAnsi, so no request is
    // made.
    const SearchResult result =
        FillSongList(context, Utf8ToAnsi(FakeMusicService::FormatSearchAnswer(found)));
    // The observer captures locals by reference, so it is removed before they go out of scope and
    // before any later change could call it.
    songs.SetObserver({});

    EXPECT_EQ(result.songCount, 3);
    EXPECT_EQ(changes, 1 + 3) << "one for the clear, one per row";
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when halfRows is not empty.
    EXPECT_TRUE(halfRows.empty()) << halfRows.front();
    EXPECT_EQ(songs.GetCell(2, kColumnNumber), "3");
}

// The window sends the request on a worker and fills the list on its GUI thread: the steps
// joined across two threads come to what SearchSongs does on one, and the request touches
// nothing of the context.
TEST_F(LookupTest, SearchStepsSplitAcrossThreadsFillTheListAsOneSearch)
{
    service.AddSong(SongNamed("MUSIC_901", "Rain One", "Singer A", "Album A"));
    service.AddSong(SongNamed("MUSIC_902", "Rain Two", "Singer B", "Album B"));
    SetKeyword("rain");
    // SearchAddress only builds the address from the context. The empty SearchKeys below shows
    // that no request has gone out yet.
    const std::optional<Text> address = SearchAddress(context);
    ASSERT_TRUE(address.has_value());
    // The keyword "rain" is sent as %72%61%69%6E, one escape per byte.
    EXPECT_EQ(*address, "http://" + service.Host() + kSearchTarget + "%72%61%69%6E");
    EXPECT_TRUE(service.SearchKeys().empty());

    SearchAnswer answer;
    // FetchSearchAnswer takes only the address, so the worker needs nothing of the context.
    // Joining before reading answer orders the worker's write before this thread's read.
    std::thread worker([&] { answer = FetchSearchAnswer(*address); });
    worker.join();
    EXPECT_FALSE(answer.serviceFailed);
    // The fill runs back on this thread with the text and the failure flag that the worker
    // returned.
    const SearchResult result = FillSongList(context, answer.text, answer.serviceFailed);

    EXPECT_EQ(result.outcome, SearchOutcome::Found);
    EXPECT_EQ(result.songCount, 2);
    ASSERT_EQ(songs.RowCount(), 2);
    EXPECT_EQ(songs.GetCell(1, kColumnName), "Rain Two");
    EXPECT_TRUE(desktop.Messages().empty());
}

TEST_F(LookupTest, ReadsRecordsWithExtraKeysBeforeTheSinger)
{
    FakeSong song = SongNamed("MUSIC_911", "Extra", "The Singer", "The Album");
    // The extra keys include subartist, whose key ends in "artist".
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
    // The catalogue already holds this singer's songs. The rows must follow their catalogue order
    // and be numbered from 1.
    SearchFor("周杰伦");

    std::vector<Text> rids;
    for (const FakeSong& song : service.Songs())
        if (song.artist == "周杰伦")
            rids.push_back(song.rid);
    ASSERT_EQ(songs.RowCount(), static_cast<int>(rids.size()));
    for (int row = 0; row < songs.RowCount(); ++row) {
        EXPECT_EQ(songs.GetCell(row, kColumnRid), rids[static_cast<size_t>(row)]);
        // The singer cell holds the name as GBK.
        EXPECT_EQ(songs.GetCell(row, kColumnSinger), Gbk("周杰伦"));
        EXPECT_EQ(songs.GetCell(row, kColumnNumber), std::to_string(row + 1));
    }
}

struct CleanupCase {
    const char* what;
    SongColumn column;
    const char* value; // UTF-8, as the service writes it
    const char* shown; // UTF-8 of the GBK text expected in the column
};

void PrintTo(const CleanupCase& c, std::ostream* os)
{
    *os << c.what;
}

// Each case puts one value into one field and checks the column that shows it.
class CleanupTest : public LookupTest, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(CleanupTest, ShowsTheCleanedText)
{
    const CleanupCase& c = GetParam();
    // The other fields carry the keyword, so the field under test may hold anything.
    FakeSong song = SongNamed("MUSIC_920", "Cleaner", "Cleaner", "Cleaner");
    // Any column other than name or singer puts the value into the album.
    if (c.column == kColumnName)
        song.name = c.value;
    else if (c.column == kColumnSinger)
        song.artist = c.value;
    else
        song.album = c.value;
    service.AddSong(song);

    SearchFor("cleaner");

    // Checking the rid confirms that the row found is the song under test.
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
        CleanupCase{"name: zero and character GBK lacks", kColumnName, "a&#0;b&#xAC15;c", "a b c"},
        CleanupCase{"name: unterminated", kColumnName, "Tom &amp Jerry", "Tom &amp Jerry"},
        CleanupCase{"singer: decoded less and greater", kColumnSinger, "&lt;x&gt;", " x "},
        CleanupCase{"album: decoded question mark", kColumnAlbum, "Why&#63;", "Why "},
        CleanupCase{"album: decoded ampersand and apostrophe", kColumnAlbum,
                    "Rock &amp; Roll&#39;s", "Rock & Roll's"},
        CleanupCase{"album: question mark", kColumnAlbum, "Why?", "Why "},
        CleanupCase{"album: slash and colon kept", kColumnAlbum, "AC/DC: Live*", "AC/DC: Live*"}),
    [](const ::testing::TestParamInfo<CleanupCase>& info) {
        // Case names are built from the index, because the descriptions hold spaces and
        // punctuation that gtest does not accept in names.
        return "Case" + std::to_string(info.index);
    });

TEST_F(LookupTest, SearchWithoutResultEmptiesTheListAndSaysSo)
{
    SearchFor("周杰伦");
    // The list holds rows before the search that finds nothing, so emptying it can be observed.
    ASSERT_GT(songs.RowCount(), 0);

    SearchFor("no such song anywhere");

    EXPECT_EQ(songs.RowCount(), 0);
    const std::vector<RecordedMessage> messages = desktop.Messages();
    // Exactly one message is expected, because the successful search before it showed none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NothingFound());
    EXPECT_EQ(messages[0].icon, MessageIcon::Information);
}

TEST_F(LookupTest, EmptyKeywordAsksForOneAndSendsNothing)
{
    SearchFor("周杰伦");
    const std::vector<SongListStore::Row> before = songs.Snapshot();
    const size_t requests = service.RequestTargets().size();

    SetKeyword("");
    SearchSongs(context);

    // No request goes out and the earlier rows stay as they were.
    EXPECT_EQ(service.RequestTargets().size(), requests);
    EXPECT_EQ(songs.Snapshot(), before);
    const std::vector<RecordedMessage> messages = desktop.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, AskForKeyword());
    EXPECT_EQ(messages[0].icon, MessageIcon::Information);
}

// A service that cannot be reached, or answers with an error status and no song, is no
// answer "without songs": the user is told to check the network, not to change the keyword.
// Songs in a body are listed whatever the status; a 2xx answer without songs found nothing.
TEST_F(LookupTest, FailedSearchSaysSoAndAnAnswerWithoutSongsFoundNothing)
{
    const std::string songBody = FakeMusicService::FormatSearchAnswer(
        {SongNamed("MUSIC_940", "Proxy Song", "Singer", "Album")});
    // The server picks its answer by the escaped keyword in the target. Each key below is the
    // percent-escaped bytes of the keyword named in its comment.
    RawHttpServer server([&songBody](const RecordedRequest& request) {
        if (request.target.find("key=%35%30%32") != std::string::npos) // "502"
            return ScriptedResponse::Status(502, "Bad Gateway", "<html>bad gateway</html>");
        if (request.target.find("key=%34%30%34") != std::string::npos) // "404"
            return ScriptedResponse::Status(404, "Not Found", songBody);
        if (request.target.find("key=%72%73%74") != std::string::npos) { // "rst"
            ScriptedResponse reset = ScriptedResponse::Ok("x");
            // A reset after 0 bytes drops the connection before any byte of the answer is sent.
            reset.resetAfterBytes = 0;
            return reset;
        }
        // Any other keyword gets a successful answer that holds no song.
        return ScriptedResponse::Ok("try { var jsondata={'abslist':[]} }");
    });
    // A port with nothing listening, so connecting to it is refused.
    const ClosedPort refusing;
    const std::string serverHost = "127.0.0.1:" + std::to_string(server.Port());
    const std::string refusedHost = "127.0.0.1:" + std::to_string(refusing.Port());
    const Text failed = Gbk("连接音乐服务失败，请检查网络后重试");
    // Each case gives the host to search, the keyword, and the outcome, message, icon and row
    // count expected.
    const struct {
        const char* what;
        std::string host;
        const char* keyword;
        SearchOutcome outcome;
        Text message;
        MessageIcon icon;
        int rows;
    } cases[] = {
        {"connection refused", refusedHost, "周杰伦", SearchOutcome::ServiceFailed, failed,
         MessageIcon::Warning, 0},
        {"connection reset before an answer", serverHost, "rst", SearchOutcome::ServiceFailed,
         failed, MessageIcon::Warning, 0},
        {"a proxy's 502 page", serverHost, "502", SearchOutcome::ServiceFailed, failed,
         MessageIcon::Warning, 0},
        {"songs in a 404 answer", serverHost, "404", SearchOutcome::Found, {}, {}, 1},
        {"an answer without songs", serverHost, "none", SearchOutcome::NothingFound, NothingFound(),
         MessageIcon::Information, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a filled list, so an expected row count of 0 shows that a failed
        // search empties the list too.
        SearchFor("周杰伦");
        ASSERT_GT(songs.RowCount(), 0);
        const size_t messagesBefore = desktop.Messages().size();
        // Only the player host is swapped, and it is restored before any assertion can leave the
        // loop, so the next case's SearchFor reaches the fake again.
        const std::string player = context.hosts.player;
        context.hosts.player = c.host;
        SetKeyword(c.keyword);

        const SearchResult result = SearchSongs(context);

        context.hosts.player = player;
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.songCount, c.rows);
        EXPECT_EQ(songs.RowCount(), c.rows);
        const std::vector<RecordedMessage> messages = desktop.Messages();
        // An empty expected message means no message may be added, as in the 404 answer that holds
        // songs.
        if (c.message.empty()) {
            EXPECT_EQ(messages.size(), messagesBefore);
            continue;
        }
        ASSERT_EQ(messages.size(), messagesBefore + 1);
        EXPECT_EQ(messages.back().text, c.message);
        EXPECT_EQ(messages.back().icon, c.icon);
    }
}

// The outcome names which of the three endings each search came to, and songCount matches the rows
// listed.
TEST_F(LookupTest, SearchTellsWhatItCameTo)
{
    SetKeyword("");
    EXPECT_EQ(SearchSongs(context).outcome, SearchOutcome::NoKeyword);
    SetKeyword("周杰伦");
    const SearchResult found = SearchSongs(context);
    EXPECT_EQ(found.outcome, SearchOutcome::Found);
    EXPECT_EQ(found.songCount, songs.RowCount());
    EXPECT_GT(found.songCount, 0);
    SetKeyword("no such song anywhere");
    EXPECT_EQ(SearchSongs(context).outcome, SearchOutcome::NothingFound);
}

TEST_F(LookupTest, FillingReplacesEveryEarlierRow)
{
    SearchFor("周杰伦");
    // These cells stand for addresses that a resolution wrote into the first row.
    songs.SetCell(0, kColumnMp3OrStatus, "http://old/resource/a.mp3");
    songs.SetCell(0, kColumnAac, "http://old/resource/a.aac");

    FakeSong only = SongNamed("MUSIC_930", "Only", "One", "Album");
    // A single record replaces all earlier rows, together with the addresses they held.
    FillSongList(context, Utf8ToAnsi(FakeMusicService::FormatSearchAnswer({only})));

    const std::vector<SongListStore::Row> expected = {
        {"1", "Only", "One", "Album", "MUSIC_930", ClickToResolve(), "", ""}};
    EXPECT_EQ(songs.Snapshot(), expected);
}

} // namespace
} // namespace zevo::test
