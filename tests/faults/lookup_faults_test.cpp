// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile answers to the search and to the song-information request: huge answers, bytes
// that are neither UTF-8 nor GBK, a zero byte in the middle, a server that refuses.

#include <gtest/gtest.h>

#include "fault_fixture.h"
#include "lookup/address_resolution.h"
#include "lookup/song_search.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

constexpr const char* kSongInfoPrefix = "/webmusic/st/getNewMuiseByRid?rid=";
const char* const kForbidden = "\\/:*?\"<>|";

// "host" and "path" of the markers, as a document holds them.
std::string SongInfoElements()
{
    return "<mp3dl>dl.example:81</mp3dl>\n<mp3path>n/m.mp3</mp3path>\n<aacdl>a.example</aacdl>\n"
           "<aacpath>x/y.aac</aacpath>\n<artist_pic240>http://p.example/pic.jpg</artist_pic240>\n";
}

bool HasForbiddenByte(const Text& cell)
{
    // The nine characters are ASCII and never the second byte of a well-formed GBK pair
    // except "\\" and "|", so the cell is walked character by character.
    for (size_t i = 0; i < cell.size(); ++i) {
        if (static_cast<unsigned char>(cell[i]) >= 0x81) {
            ++i;
            continue;
        }
        if (std::string_view(kForbidden).find(cell[i]) != std::string_view::npos)
            return true;
    }
    return false;
}

class LookupFaultTest : public FaultTest {
protected:
    // Serves `answer` for every search and `document` for every song-information request.
    void Serve(std::string answer, std::string document = {})
    {
        m_server = std::make_unique<RawHttpServer>(
            [answer = std::move(answer), document = std::move(document)](const RecordedRequest& r) {
                return ScriptedResponse::Ok(r.target.find(kSongInfoPrefix) == 0 ? document : answer,
                                            "text/plain");
            });
        PointHostsAt("127.0.0.1:" + std::to_string(m_server->Port()));
    }

    std::unique_ptr<RawHttpServer> m_server;
};

TEST_F(LookupFaultTest, SearchAnswerOfTenThousandRecordsFillsEveryRow)
{
    constexpr int kRecords = 10000;
    std::vector<AnswerRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        const std::string n = std::to_string(i);
        // Every 500th name holds a slash, which the clean-up turns into a space.
        records.push_back({"MUSIC_" + n, (i % 500 == 0 ? "A/B " : "Song ") + n,
                           "Album " + std::to_string(i % 13), "Singer " + std::to_string(i % 97)});
    }
    Serve(FormatSearchAnswer(records));
    SetKeyword("x");

    const Stopwatch watch;
    SearchSongs(m_context);
    std::printf("[ fault    ] search of %d records: %lld ms\n", kRecords, watch.ElapsedMs());

    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(m_songs.RowCount(), kRecords);
    const std::vector<SongListStore::Row> rows = m_songs.Snapshot();
    const Text initial = Gbk("点击召唤地址");
    int wrong = 0;
    for (int i = 0; i < kRecords; ++i) {
        const AnswerRecord& r = records[static_cast<size_t>(i)];
        const std::string name = i % 500 == 0 ? "A B " + std::to_string(i) : r.name;
        const SongListStore::Row expected{
            std::to_string(i + 1), name, r.artist, r.album, r.rid, initial, "", ""};
        if (rows[static_cast<size_t>(i)] != expected && ++wrong <= 3)
            ADD_FAILURE() << "row " << i << " reads " << rows[static_cast<size_t>(i)][1];
    }
    EXPECT_EQ(wrong, 0);
}

// Bytes that are no UTF-8 (nor always GBK) inside the values of the search answer: every
// record still gives one row with its rid, and the cells are well-formed GBK without the
// characters that file names may not hold.
TEST_F(LookupFaultTest, SearchAnswerWithMalformedBytesGivesSaneRows)
{
    const std::vector<std::string> malformed = {
        "\xff\xfe", // never UTF-8
        "\xe4\xbd", // a character cut short
        "\xc0\xaf", // an overlong slash
        "\x80", // a lone continuation byte
        "\xed\xa0\x80", // a surrogate half
        "\xc4\xe3\xba\xc3", // GBK bytes where UTF-8 was due
        "\xf4\x90\x80\x80", // beyond the last code point
        "\x81", // a lone GBK lead byte
    };
    std::vector<AnswerRecord> records;
    for (size_t i = 0; i < malformed.size(); ++i) {
        const std::string n = std::to_string(i);
        records.push_back({"MUSIC_" + n, "Pre" + malformed[i] + "Post", "Al" + malformed[i] + "bum",
                           "Sing" + malformed[i] + "er"});
    }
    Serve(FormatSearchAnswer(records));
    SetKeyword("x");

    SearchSongs(m_context);

    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(m_songs.RowCount(), static_cast<int>(records.size()));
    for (int row = 0; row < m_songs.RowCount(); ++row) {
        SCOPED_TRACE("record " + std::to_string(row));
        EXPECT_EQ(m_songs.GetCell(row, kColumnRid), records[static_cast<size_t>(row)].rid);
        const Text name = m_songs.GetCell(row, kColumnName);
        const Text singer = m_songs.GetCell(row, kColumnSinger);
        const Text album = m_songs.GetCell(row, kColumnAlbum);
        for (const Text& cell : {name, singer, album})
            EXPECT_TRUE(IsWellFormedGbk(cell)) << cell;
        EXPECT_FALSE(HasForbiddenByte(name)) << name;
        EXPECT_FALSE(HasForbiddenByte(singer)) << singer;
        EXPECT_EQ(name.substr(0, 3), "Pre");
        EXPECT_EQ(name.substr(name.size() - 4), "Post");
        EXPECT_EQ(singer.substr(0, 4), "Sing");
        EXPECT_EQ(album.substr(0, 2), "Al");
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), Gbk("点击召唤地址"));
    }
}

// A zero byte ends the page text: the records behind it are not listed.
TEST_F(LookupFaultTest, ZeroByteInSearchAnswerEndsTheList)
{
    const std::string first =
        FormatSearchAnswer({{"MUSIC_1", "One", "A", "S"}, {"MUSIC_2", "Two", "A", "S"}});
    const std::string second = FormatSearchAnswer({{"MUSIC_3", "Three", "A", "S"}});
    Serve(first + std::string(1, '\0') + second);
    SetKeyword("x");

    SearchSongs(m_context);

    ASSERT_EQ(m_songs.RowCount(), 2);
    EXPECT_EQ(m_songs.GetCell(1, kColumnRid), "MUSIC_2");
}

// Nobody answers: the list empties and the user is told that the service failed, not that
// no song matched.
TEST_F(LookupFaultTest, RefusedSearchEmptiesTheListWithItsMessage)
{
    AddSelectedRow("Old", "Singer", "MUSIC_9", Gbk("点击召唤地址"));
    PointHostsAt("127.0.0.1:1"); // a privileged port nobody serves here
    SetKeyword("x");

    const Stopwatch watch;
    const SearchResult result = SearchSongs(m_context);

    EXPECT_LT(watch.ElapsedMs(), 5000);
    EXPECT_EQ(result.outcome, SearchOutcome::ServiceFailed);
    EXPECT_EQ(m_songs.RowCount(), 0);
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_EQ(m_desktop.Messages()[0].text, Gbk("连接音乐服务失败，请检查网络后重试"));
    EXPECT_EQ(m_desktop.Messages()[0].icon, MessageIcon::Warning);
}

struct DocumentRow {
    const char* name;
    std::string document;
    const char* mp3; // expected column 5
};

class SongInfoFaultTest : public LookupFaultTest,
                          public ::testing::WithParamInterface<DocumentRow> {};

// Huge or malformed song-information documents still resolve, with the addresses their
// markers give.
TEST_P(SongInfoFaultTest, ResolvesWithTheMarkedAddresses)
{
    const DocumentRow& row = GetParam();
    Serve({}, row.document);
    const int index = AddSelectedRow("Song", "Singer", "MUSIC_7", Gbk("点击召唤地址"));

    const Stopwatch watch;
    ResolveSongAddress(m_context);
    std::printf("[ fault    ] %s (%zu bytes): %lld ms\n", row.name, row.document.size(),
                watch.ElapsedMs());

    EXPECT_LT(watch.ElapsedMs(), 8000);
    ASSERT_EQ(m_server->Requests().size(), 1u);
    EXPECT_EQ(m_server->Requests()[0].target, std::string(kSongInfoPrefix) + "MUSIC_7");
    EXPECT_EQ(m_songs.GetCell(index, kColumnMp3OrStatus), row.mp3);
    EXPECT_EQ(m_songs.GetCell(index, kColumnPicture), "http://p.example/pic.jpg");
    EXPECT_EQ(m_songs.GetCell(index, kColumnAac), "http://a.example/resource/x/y.aac");
}

const std::string kTenMegabytes = PatternBytes(size_t{10} << 20, 5);

INSTANTIATE_TEST_SUITE_P(
    Documents, SongInfoFaultTest,
    ::testing::Values(
        DocumentRow{"MarkersAfterTenMegabytes",
                    "<Song>\n" + kTenMegabytes + "\n" + SongInfoElements() + "</Song>\n",
                    "http://dl.example:81/resource/n/m.mp3"},
        DocumentRow{"MarkersBeforeTenMegabytes",
                    "<Song>\n" + SongInfoElements() + kTenMegabytes + "\n</Song>\n",
                    "http://dl.example:81/resource/n/m.mp3"},
        DocumentRow{"MalformedBytesAround",
                    "<Song>\xff\x80\xfe\xfe  \n" + SongInfoElements()
                        + "\xed\xa0\x80\xc0  \n</Song>",
                    "http://dl.example:81/resource/n/m.mp3"},
        DocumentRow{"LoneLeadByteAtTheEnd", "<Song>\n" + SongInfoElements() + "\x81",
                    "http://dl.example:81/resource/n/m.mp3"},
        // A lead byte takes the marker's first letter as its second byte, so the host
        // marker is not found and contributes nothing.
        DocumentRow{"LeadByteSwallowsMarker",
                    "<Song>\n\x81mp3dl>dl.example:81</mp3dl>\n<mp3path>n/m.mp3</mp3path>\n"
                    "<aacdl>a.example</aacdl>\n<aacpath>x/y.aac</aacpath>\n"
                    "<artist_pic240>http://p.example/pic.jpg</artist_pic240>\n",
                    "http:///resource/n/m.mp3"}),
    [](const ::testing::TestParamInfo<DocumentRow>& info) { return std::string(info.param.name); });

TEST_F(LookupFaultTest, RefusedResolutionFailsAndKeepsTheOtherColumns)
{
    PointHostsAt("127.0.0.1:1");
    const int index = AddSelectedRow("Song", "Singer", "MUSIC_7", Gbk("点击召唤地址"));
    m_songs.SetCell(index, kColumnPicture, "keep6");
    m_songs.SetCell(index, kColumnAac, "keep7");

    const Stopwatch watch;
    ResolveSongAddress(m_context);

    EXPECT_LT(watch.ElapsedMs(), 5000);
    EXPECT_EQ(m_songs.GetCell(index, kColumnMp3OrStatus), Gbk("获取失败"));
    EXPECT_EQ(m_songs.GetCell(index, kColumnPicture), "keep6");
    EXPECT_EQ(m_songs.GetCell(index, kColumnAac), "keep7");
    EXPECT_TRUE(MessageTexts().empty());
}

// High quality with a link-conversion host that refuses: column 5 is left empty, the other
// two addresses come from the document.
TEST_F(LookupFaultTest, RefusedHighQualityLinkLeavesColumnFiveEmpty)
{
    Serve({}, "<Song>\n" + SongInfoElements() + "</Song>\n");
    m_context.hosts.convert = "127.0.0.1:1";
    m_standard = false;
    const int index = AddSelectedRow("Song", "Singer", "MUSIC_7", Gbk("点击召唤地址"));

    ResolveSongAddress(m_context);

    EXPECT_EQ(m_songs.GetCell(index, kColumnMp3OrStatus), "");
    EXPECT_EQ(m_songs.GetCell(index, kColumnPicture), "http://p.example/pic.jpg");
    EXPECT_EQ(m_songs.GetCell(index, kColumnAac), "http://a.example/resource/x/y.aac");
}

// A high-quality link answer with a zero byte and malformed bytes behind it: column 5
// receives the text before the zero byte.
TEST_F(LookupFaultTest, HighQualityLinkEndsAtItsZeroByte)
{
    Serve(std::string("http://h.example/hq.mp3") + '\0' + "\xff\xfe\x81 tail",
          "<Song>\n" + SongInfoElements() + "</Song>\n");
    m_standard = false;
    const int index = AddSelectedRow("Song", "Singer", "MUSIC_7", Gbk("点击召唤地址"));

    ResolveSongAddress(m_context);

    ASSERT_EQ(m_server->Requests().size(), 2u);
    EXPECT_EQ(m_server->Requests()[1].target,
              "/anti.s?type=convert_url&response=url&rid=MUSIC_7&format=mp3");
    EXPECT_EQ(m_songs.GetCell(index, kColumnMp3OrStatus), "http://h.example/hq.mp3");
    EXPECT_EQ(m_songs.GetCell(index, kColumnAac), "http://a.example/resource/x/y.aac");
}

} // namespace
} // namespace zevo::test
