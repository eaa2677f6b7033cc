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

void FillSongList(AppContext& context, const Text& response)
{
    static const Text patternFailed = Gbk("正则创建失败！");
    static const Text nothingFound = Gbk("没有找到歌曲，尝试减少或者换一个关键词吧");
    static const Text clickToResolve = Gbk("点击召唤地址");

    RegexObject regex;
    SongList& songs = context.songs;
    songs.ClearRows();
    if (!regex.Create(kSongPattern, response, false, false, true, true)) {
        context.messages.MessageBox(patternFailed, kIconError);
        return;
    }
    const int matches = regex.MatchCount();
    if (matches == 0) {
        context.messages.MessageBox(nothingFound, kIconInformation);
        return;
    }
    for (int match = 1; match <= matches; ++match) {
        const Text name = CleanSongName(regex.SubmatchText(match, kGroupName));
        const Text singer = CleanSinger(regex.SubmatchText(match, kGroupArtist));
        const Text album = CleanAlbum(regex.SubmatchText(match, kGroupAlbum));
        const Text rid = regex.SubmatchText(match, kGroupRid);
        const int row = songs.AppendRow();
        songs.SetCell(row, kColumnNumber, std::to_string(row + 1));
        songs.SetCell(row, kColumnName, name);
        songs.SetCell(row, kColumnSinger, singer);
        songs.SetCell(row, kColumnAlbum, album);
        songs.SetCell(row, kColumnRid, rid);
        songs.SetCell(row, kColumnMp3OrStatus, clickToResolve);
    }
}

} // namespace zevo
