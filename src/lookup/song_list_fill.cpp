// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <string>

#include "lookup/song_cleanup.h"
#include "lookup/song_search.h"
#include "text/gbk.h"
#include "text/regex_object.h"

namespace zevo {
namespace {

// One record of the search answer: rid, songName, album, whatever keys follow the album,
// and the value of the key ending in "artist".
constexpr const char* kSongPattern =
    "rid':'(.*?)','songName':'(.*?)','album':'(.*?)','(.*?)artist':'(.*?)'";

enum SongGroup : int { kGroupRid = 1, kGroupName = 2, kGroupAlbum = 3, kGroupArtist = 5 };

} // namespace

SearchResult FillSongList(AppContext& context, const Text& response, bool serviceFailed)
{
    static const Text patternFailed = Gbk("正则创建失败！");
    static const Text nothingFound = Gbk("没有找到歌曲，尝试减少或者换一个关键词吧");
    static const Text serviceUnreachable = Gbk("连接音乐服务失败，请检查网络后重试");
    static const Text clickToResolve = Gbk("点击召唤地址");

    RegexObject regex;
    SongList& songs = context.songs;
    songs.ClearRows();
    if (!regex.Create(kSongPattern, response, false, false, true, true)) {
        context.messages.MessageBox(patternFailed, MessageIcon::Error);
        return {SearchOutcome::PatternFailed, 0};
    }
    const int matches = regex.MatchCount();
    if (matches == 0) {
        // A service that could not be reached is no answer without songs: changing the
        // keyword would not help.
        if (serviceFailed) {
            context.messages.MessageBox(serviceUnreachable, MessageIcon::Warning);
            return {SearchOutcome::ServiceFailed, 0};
        }
        context.messages.MessageBox(nothingFound, MessageIcon::Information);
        return {SearchOutcome::NothingFound, 0};
    }
    // Each row goes in whole, in one step of the list. The list was emptied first, so match
    // i becomes row i - 1 and is numbered i.
    for (int match = 1; match <= matches; ++match) {
        SongRow row;
        row.cells[kColumnNumber] = std::to_string(match);
        row.cells[kColumnName] = CleanSongName(regex.SubmatchText(match, kGroupName));
        row.cells[kColumnSinger] = CleanSinger(regex.SubmatchText(match, kGroupArtist));
        row.cells[kColumnAlbum] = CleanAlbum(regex.SubmatchText(match, kGroupAlbum));
        row.cells[kColumnRid] = regex.SubmatchText(match, kGroupRid);
        row.cells[kColumnMp3OrStatus] = clickToResolve;
        songs.AppendRow(std::move(row));
    }
    return {SearchOutcome::Found, matches};
}

} // namespace zevo
