// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_music_catalogue.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "fake_music_media.h"

namespace zevo::test {
namespace {

// Fills the paths and media of a song from its numeric id, the way the service lays out
// its files: mp3 under n<x>/, aac under a<x>/, pictures under star/starheads/240/.
FakeSong WithMedia(FakeSong song, int id, double seconds, bool pngPicture = false)
{
    const std::string number = std::to_string(id);
    const std::string dir = std::to_string(id % 97) + "/" + std::to_string(id % 89) + "/";
    song.mp3Path = "n1/" + dir + number + ".mp3";
    song.highQualityPath = "n2/" + dir + number + "-320.mp3";
    song.aacPath = "a1/" + dir + number + ".aac";
    song.picturePath = "star/starheads/240/" + dir + number + (pngPicture ? ".png" : ".jpg");
    song.mp3Bytes = SilentMp3(seconds);
    song.aacBytes = SilentAac(seconds);
    song.pictureBytes = pngPicture ? SamplePng() : SampleJpeg();
    return song;
}

// One line of the catalogue table.
struct Entry {
    const char* rid;
    const char* name;
    const char* album;
    const char* albumId;
    const char* artist;
    const char* artistId;
    double seconds;
    bool pngPicture;
};

// Texts as the search answer writes them: spaces in some names as "&nbsp;", "&" as "&amp;".
constexpr Entry kEntries[] = {
    {"MUSIC_6736927", "稻香", "魔杰座", "42196", "周杰伦", "336", 3.0, false},
    {"MUSIC_324244", "晴天", "叶惠美", "2915", "周杰伦", "336", 2.0, false},
    {"MUSIC_228908", "青花瓷", "我很忙", "6391", "周杰伦", "336", 2.0, true},
    {"MUSIC_118987", "Yesterday", "Help!", "1801", "The&nbsp;Beatles", "1122", 2.0, false},
    {"MUSIC_118990", "Hey&nbsp;Jude", "Hey&nbsp;Jude", "1805", "The&nbsp;Beatles", "1122", 2.0,
     false},
    // Two singers joined by "&", as the service writes duets.
    {"MUSIC_77855", "今天你要嫁给我", "太美丽", "8866", "陶喆&蔡依林", "1904", 2.0, false},
    // A name with ":" and "/", a singer with escaped entities.
    {"MUSIC_3419021", "The Sound of Silence: Live/1981", "The Concert in Central Park", "10921",
     "Simon&nbsp;&amp;&nbsp;Garfunkel", "7631", 2.0, false},
    // Hangul and an emoji: characters GBK lacks.
    {"MUSIC_2245634", "강남스타일 (Gangnam Style)", "PSY 6甲", "180553", "PSY", "24812", 2.0,
     false},
    {"MUSIC_3561417", "Let It Go 🎵", "Frozen (Original Motion Picture Soundtrack)", "351232",
     "Idina Menzel", "40120", 2.0, false},
    {"MUSIC_9016154", "Shape of You", "÷ (Divide)", "1470871", "Ed Sheeran", "35937", 2.0, true},
    {"MUSIC_440615", "夜曲", "十一月的萧邦", "10317", "周杰伦", "336", 2.0, false},
    // Listed by the search, but its information document names no mp3.
    {"MUSIC_404404", "消失的歌", "未发行", "0", "无名", "0", 1.0, false},
};

} // namespace

std::vector<FakeSong> DefaultCatalogue()
{
    std::vector<FakeSong> songs;
    for (const Entry& entry : kEntries) {
        FakeSong song;
        song.rid = entry.rid;
        song.name = entry.name;
        song.album = entry.album;
        song.albumId = entry.albumId;
        song.artist = entry.artist;
        song.artistId = entry.artistId;
        const int id = std::stoi(song.rid.substr(song.rid.find('_') + 1));
        songs.push_back(WithMedia(std::move(song), id, entry.seconds, entry.pngPicture));
    }
    const auto song = [&songs](std::string_view rid) -> FakeSong& {
        return *std::find_if(songs.begin(), songs.end(),
                             [rid](const FakeSong& s) { return s.rid == rid; });
    };
    // Records that carry more keys between the album and the singer.
    song("MUSIC_324244").extraKeys = {{"mvflag", "1"}, {"mkvrid", "MV_179456"}};
    song("MUSIC_118990").extraKeys = {{"mvflag", "0"}};
    song("MUSIC_2245634").extraKeys = {{"mvflag", "1"}, {"nsig1", "0"}, {"nsig2", "1"}};
    song("MUSIC_404404").omittedTags = {"mp3path"};
    return songs;
}

} // namespace zevo::test
