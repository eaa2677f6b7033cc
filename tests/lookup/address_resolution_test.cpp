// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Resolving the selected row's addresses on a worker thread.

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lookup/address_resolution.h"
#include "lookup/song_search.h"
#include "lookup_fixture.h"
#include "support/held_job_starts.h"
#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo::test {
namespace {

// The song info request target with no rid; tests append a rid, and the empty-selection test
// expects it sent bare.
constexpr const char* kSongInfoTarget = "/webmusic/st/getNewMuiseByRid?rid=";

// The status, as Gbk returns it, that the mp3 column shows while the song's document is being
// fetched.
Text Fetching()
{
    return Gbk("歌曲获取中...");
}
// The status the mp3 column gets when resolution fails; every failure case compares against it.
Text Failed()
{
    return Gbk("获取失败");
}

// Helpers over LookupTest's context, song store, fake service and jobs: list songs as a search
// would, run one resolution to its end, and check which targets the service received.
class ResolutionTest : public LookupTest {
protected:
    // Lists the given catalogue songs as a search would and selects the first.
    void ListSongs(const std::vector<FakeSong>& list)
    {
        // The answer goes through Utf8ToAnsi and FillSongList, the same path a search's answer
        // takes; the assert catches a listing that lost or added rows.
        FillSongList(context, Utf8ToAnsi(FakeMusicService::FormatSearchAnswer(list)));
        ASSERT_EQ(songs.RowCount(), static_cast<int>(list.size()));
        // Resolution works on the selected row, so selecting row 0 is what makes the later checks
        // on row 0 meaningful.
        songs.SetSelectedRow(0);
    }

    void Resolve()
    {
        // JoinThreads waits for the worker, so cells can be read right after Resolve without
        // racing it.
        StartAddressResolution(context, jobs);
        system.JoinThreads();
    }

    std::string Resource(const std::string& path) const
    {
        return "http://" + service.Host() + "/resource/" + path;
    }

    bool WasRequested(const std::string& target) const
    {
        // Whole targets are compared, so a request carrying extra parameters does not count as a
        // match.
        for (const std::string& t : service.RequestTargets())
            if (t == target)
                return true;
        return false;
    }
};

// With standard quality, one song info document fills all three columns and no /anti.s conversion
// request is made.
TEST_F(ResolutionTest, StandardQualityBuildsAllThreeAddressesFromTheDocument)
{
    const FakeSong song = CatalogueSong("MUSIC_6736927");
    ListSongs({song});

    Resolve();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(song.mp3Path));
    EXPECT_EQ(songs.GetCell(0, kColumnPicture), Resource(song.picturePath));
    EXPECT_EQ(songs.GetCell(0, kColumnAac), Resource(song.aacPath));
    EXPECT_TRUE(WasRequested(kSongInfoTarget + song.rid));
    for (const std::string& target : service.RequestTargets())
        EXPECT_EQ(target.find("/anti.s"), std::string::npos) << "standard quality converts nothing";
    EXPECT_TRUE(desktop.Messages().empty());
}

// With standard quality off, the mp3 column comes from the /anti.s convert_url answer; picture and
// aac still come from the document.
TEST_F(ResolutionTest, HighQualityTakesTheConversionAnswerAsItIs)
{
    const FakeSong song = CatalogueSong("MUSIC_324244");
    ListSongs({song});
    SetStandardQuality(false);

    Resolve();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(song.highQualityPath));
    EXPECT_EQ(songs.GetCell(0, kColumnPicture), Resource(song.picturePath));
    EXPECT_EQ(songs.GetCell(0, kColumnAac), Resource(song.aacPath));
    EXPECT_TRUE(
        WasRequested("/anti.s?type=convert_url&response=url&rid=" + song.rid + "&format=mp3"));
}

TEST_F(ResolutionTest, HighQualityAnswerIsNotTrimmed)
{
    FakeSong song = CatalogueSong("MUSIC_324244");
    song.rid = "MUSIC_555";
    // The trailing blank and CRLF must survive into the cell, showing the answer is stored as
    // received.
    song.highQualityPath = "n2/x.mp3 \r\n"; // the answer ends in blanks and a line end
    service.AddSong(song);
    ListSongs({song});
    SetStandardQuality(false);

    Resolve();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource("n2/x.mp3 \r\n"));
}

TEST_F(ResolutionTest, ResolvingAgainRewritesTheRow)
{
    const FakeSong song = CatalogueSong("MUSIC_6736927");
    ListSongs({song});
    Resolve();
    ASSERT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(song.mp3Path));

    // The second run, with quality switched, overwrites the mp3 column that the first run wrote.
    SetStandardQuality(false);
    Resolve();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(song.highQualityPath));
    EXPECT_EQ(songs.GetCell(0, kColumnAac), Resource(song.aacPath));
}

// One way resolution fails; refusedHost points the player host at a port where connections are
// refused.
struct FailureCase {
    const char* what;
    const char* rid;
    bool refusedHost;
};

// Gives gtest a readable name for each parameter instead of a byte dump.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class ResolutionFailureTest : public ResolutionTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ResolutionFailureTest, ShowsFailureAndKeepsTheOtherColumns)
{
    FakeSong song = CatalogueSong("MUSIC_6736927");
    song.rid = GetParam().rid;
    ListSongs({song});
    songs.SetCell(0, kColumnPicture, "earlier picture");
    songs.SetCell(0, kColumnAac, "earlier aac");
    // Declared outside the branch so the refusing port stays in place through Resolve.
    const ClosedPort refusing;
    if (GetParam().refusedHost)
        context.hosts.player = "127.0.0.1:" + std::to_string(refusing.Port());

    Resolve();

    // A failure writes only the mp3 column; picture and aac keep their earlier values and no
    // message box appears.
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Failed()) << GetParam().what;
    EXPECT_EQ(songs.GetCell(0, kColumnPicture), "earlier picture") << GetParam().what;
    EXPECT_EQ(songs.GetCell(0, kColumnAac), "earlier aac") << GetParam().what;
    EXPECT_TRUE(desktop.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, ResolutionFailureTest,
                         ::testing::Values(FailureCase{"unknown rid", "MUSIC_1", false},
                                           FailureCase{"document without mp3", "MUSIC_404404",
                                                       false},
                                           FailureCase{"refused request", "MUSIC_6736927", true}));

TEST_F(ResolutionTest, MissingMarkersContributeEmptyParts)
{
    FakeSong noHost = CatalogueSong("MUSIC_6736927");
    noHost.rid = "MUSIC_7001";
    noHost.omittedTags = {"mp3dl"};
    FakeSong noAacNoPicture = CatalogueSong("MUSIC_6736927");
    noAacNoPicture.rid = "MUSIC_7002";
    noAacNoPicture.omittedTags = {"aacdl", "aacpath", "artist_pic240"};
    service.AddSong(noHost);
    service.AddSong(noAacNoPicture);
    ListSongs({noHost, noAacNoPicture});

    Resolve();
    // One run resolves only the selected row, so the second song needs its own selection and run.
    songs.SetSelectedRow(1);
    Resolve();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), "http:///resource/" + noHost.mp3Path);
    EXPECT_EQ(songs.GetCell(0, kColumnAac), Resource(noHost.aacPath));
    EXPECT_EQ(songs.GetCell(1, kColumnMp3OrStatus), Resource(noAacNoPicture.mp3Path));
    EXPECT_EQ(songs.GetCell(1, kColumnPicture), "");
    EXPECT_EQ(songs.GetCell(1, kColumnAac), "http:///resource/");
}

// The quality set at the click, and the quality set from inside the song info hook while the fetch
// runs.
struct SwitchCase {
    bool atClick;
    bool whileFetching;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << "at click " << c.atClick << ", while fetching " << c.whileFetching;
}

class QualitySwitchTest : public ResolutionTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

// The quality read after the document arrives decides: atClick true and whileFetching false ends
// with highQualityPath.
TEST_P(QualitySwitchTest, SwitchDuringTheFetchCounts)
{
    const FakeSong song = CatalogueSong("MUSIC_6736927");
    ListSongs({song});
    SetStandardQuality(GetParam().atClick);
    std::atomic<bool> sawFetching{false};
    // The hook runs while the worker waits on song info, so it sees the fetching status and
    // switches quality mid-fetch.
    service.SetSongInfoHook([&](const std::string&) {
        sawFetching = songs.GetCell(0, kColumnMp3OrStatus) == Fetching();
        SetStandardQuality(GetParam().whileFetching);
    });

    Resolve();

    EXPECT_TRUE(sawFetching) << "the status shows the fetch while it runs";
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus),
              Resource(GetParam().whileFetching ? song.mp3Path : song.highQualityPath));
}

INSTANTIATE_TEST_SUITE_P(Switches, QualitySwitchTest,
                         ::testing::Values(SwitchCase{true, false}, SwitchCase{false, true}));

TEST_F(ResolutionTest, ClickOnEmptySpaceChangesNoRow)
{
    ListSongs({CatalogueSong("MUSIC_6736927"), CatalogueSong("MUSIC_324244")});
    // With no row selected the request still goes out, but the snapshot must stay identical.
    songs.SetSelectedRow(kNoRow);
    const std::vector<SongListStore::Row> before = songs.Snapshot();

    Resolve();

    EXPECT_EQ(songs.Snapshot(), before);
    EXPECT_TRUE(WasRequested(kSongInfoTarget)) << "the request goes out with an empty rid";
}

// A search replaces the list while the worker waits; its result must not land in the new list's
// row.
TEST_F(ResolutionTest, WorkerOfAnEarlierSearchLeavesTheNewRowsAlone)
{
    ListSongs({CatalogueSong("MUSIC_6736927")});
    const FakeSong later = CatalogueSong("MUSIC_118987");
    service.SetSongInfoHook([&](const std::string&) {
        // A new search replaces the list while the worker waits for its document.
        FillSongList(context, Utf8ToAnsi(FakeMusicService::FormatSearchAnswer({later})));
    });

    Resolve();

    // The new row exactly as the search listed it: placeholder status, empty picture and aac.
    const std::vector<SongListStore::Row> expected = {
        {"1", later.name, Gbk("The Beatles"), later.album, later.rid, Gbk("点击召唤地址"), "", ""}};
    EXPECT_EQ(songs.Snapshot(), expected);
}

// The row resolved is the one selected at the click, whatever the user does before its job
// runs: another row selected (a second click, the arrows), or a new search that replaced
// the list (whose rows keep what they had).
TEST_F(ResolutionTest, TheRowClickedIsResolvedWhateverHappensBeforeItsJobRuns)
{
    const FakeSong first = CatalogueSong("MUSIC_6736927");
    const FakeSong second = CatalogueSong("MUSIC_324244");
    for (const bool newSearch : {false, true}) {
        SCOPED_TRACE(newSearch ? "a new search" : "another row selected");
        ListSongs({first, second});
        // What a row reads before it is resolved.
        const Text unresolved = songs.GetCell(1, kColumnMp3OrStatus);
        {
            // The job is held before it runs; WaitUntilHeld(1) confirms it is waiting, so the
            // selection change and new search happen before it reads anything.
            HeldJobStarts held;
            StartAddressResolution(context, jobs);
            ASSERT_TRUE(held.WaitUntilHeld(1));
            if (newSearch)
                ListSongs({second, first});
            songs.SetSelectedRow(1);
            held.Release();
            system.JoinThreads();
        }
        if (newSearch) {
            // The clicked row went with its list: nothing lands in the new one.
            for (int row = 0; row < 2; ++row)
                EXPECT_EQ(songs.GetCell(row, kColumnMp3OrStatus), unresolved) << row;
        } else {
            EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(first.mp3Path));
            EXPECT_EQ(songs.GetCell(1, kColumnMp3OrStatus), unresolved);
        }
    }
}

// Four runs started together on one row each send their own request and the row ends with the
// standard addresses.
TEST_F(ResolutionTest, OverlappingRunsOnOneRowAllFinish)
{
    const FakeSong song = CatalogueSong("MUSIC_440615");
    ListSongs({song});

    for (int i = 0; i < 4; ++i)
        StartAddressResolution(context, jobs);
    system.JoinThreads();

    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), Resource(song.mp3Path));
    EXPECT_EQ(songs.GetCell(0, kColumnAac), Resource(song.aacPath));
    int infoRequests = 0;
    for (const std::string& target : service.RequestTargets())
        infoRequests += target == kSongInfoTarget + song.rid;
    EXPECT_EQ(infoRequests, 4);
}

} // namespace
} // namespace zevo::test
