// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lookup/address_resolution.h"

#include "text/gbk.h"
#include "text/text_helpers.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"

namespace zevo {
namespace {

constexpr const char* kSongInfoPath = "/webmusic/st/getNewMuiseByRid?rid=";
constexpr const char* kConvertPath = "/anti.s?type=convert_url&response=url&rid=";
constexpr const char* kConvertFormat = "&format=mp3";

struct ResourceMarkers {
    const char* hostLeft;
    const char* hostRight;
    const char* pathLeft;
    const char* pathRight;
};
constexpr ResourceMarkers kMp3Markers{"mp3dl>", "</mp3dl", "mp3path>", "</mp3path"};
constexpr ResourceMarkers kAacMarkers{"aacdl>", "</aacdl", "aacpath>", "</aacpath"};

// "http://" + download host + "/resource/" + path. A missing marker pair contributes the
// empty text: the address is written as it comes out, without checks.
Text ResourceAddress(const Text& document, const ResourceMarkers& markers)
{
    return "http://" + ExtractBetween(document, markers.hostLeft, markers.hostRight) + "/resource/"
           + ExtractBetween(document, markers.pathLeft, markers.pathRight);
}

bool StandardQualityChosen(const AppContext& context)
{
    // 单选框1 is checked at start; a shell that does not report it keeps that choice.
    return !context.standardQuality || context.standardQuality();
}

const Text& ResolutionFailedText()
{
    static const Text failed = Gbk("获取失败");
    return failed;
}

} // namespace

void StartAddressResolution(AppContext& context, JobThreads& jobs)
{
    // The row and the list content it belongs to are fixed at the click: once a later
    // search has replaced the list, the writes are dropped instead of landing in foreign
    // rows, and a selection moved meanwhile is another click's business.
    const RowRef row = context.songs.SelectedRowRef();
    if (!jobs.Start([&context, row] { ResolveRowAddress(context, row); }))
        context.songs.SetCell(row, kColumnMp3OrStatus, ResolutionFailedText());
}

void ResolveSongAddress(AppContext& context)
{
    ResolveRowAddress(context, context.songs.SelectedRowRef());
}

Text ResolveRowAddress(AppContext& context, const RowRef& row)
{
    static const Text fetching = Gbk("歌曲获取中...");
    const Text& failed = ResolutionFailedText();

    SongList& songs = context.songs;
    const Text rid = songs.GetCell(row, kColumnRid);
    songs.SetCell(row, kColumnMp3OrStatus, fetching);

    // A worker thread has no window events: no pump.
    const Text document = FetchPage("http://" + context.hosts.player + kSongInfoPath + rid);
    // '.' is never the second byte of a GBK character, so a byte search is exact here.
    if (document.find(".mp3") == Text::npos) {
        songs.SetCell(row, kColumnMp3OrStatus, failed);
        return failed;
    }
    // The quality switch counts as it stands now, not as it stood at the click.
    const Text mp3 =
        StandardQualityChosen(context)
            ? ResourceAddress(document, kMp3Markers)
            : FetchText("http://" + context.hosts.convert + kConvertPath + rid + kConvertFormat);
    const Text aac = ResourceAddress(document, kAacMarkers);
    const Text picture = ExtractBetween(document, "artist_pic240>", "</artist_pic240");

    songs.SetCell(row, kColumnMp3OrStatus, mp3);
    songs.SetCell(row, kColumnPicture, picture);
    songs.SetCell(row, kColumnAac, aac);
    return mp3;
}

} // namespace zevo
