// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A realistic search answer of the music service, for benchmarks: a script-like list of
// single-quoted records with Chinese song, album and singer names, about 340 bytes per
// record, some with further keys between the album and the artist. Deterministic for a given
// record count.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevo::bench {

// The song pattern of the search and the flags it is matched with.
inline constexpr std::string_view kSongPattern =
    "rid':'(.*?)','songName':'(.*?)','album':'(.*?)','(.*?)artist':'(.*?)'";

// Builds the answer as the service sends it, UTF-8.
inline std::string MakeSearchAnswerUtf8(size_t records)
{
    static constexpr std::array<std::string_view, 12> kSongs = {
        "晴天",        "稻香", "七里香",   "后来",       "小幸运", "平凡之路",
        "夜曲 (Live)", "江南", "光年之外", "Love Story", "青花瓷", "演员",
    };
    static constexpr std::array<std::string_view, 8> kAlbums = {
        "叶惠美",     "魔杰座",   "十一月的萧邦", "我要我们在一起",
        "朴树精选集", "Fearless", "第二天堂",     "绅士",
    };
    static constexpr std::array<std::string_view, 9> kSingers = {
        "周杰伦", "刘若英",       "田馥甄", "朴树",          "林俊杰",
        "邓紫棋", "Taylor Swift", "薛之谦", "周杰伦&费玉清",
    };
    std::string out =
        "try {var jsondata={'TOTAL':'" + std::to_string(records) + "','SHOW':'1','list':[";
    out.reserve(out.size() + records * 360);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFu;
    };
    for (size_t i = 0; i < records; ++i) {
        const uint32_t id = 100000 + next() % 9000000;
        const std::string rid = "MUSIC_" + std::to_string(id);
        const std::string albumId = std::to_string(1000 + next() % 900000);
        const std::string artistId = std::to_string(100 + next() % 90000);
        out += i ? ",\n{" : "{";
        out += "'rid':'" + rid + "','songName':'";
        out += kSongs[next() % kSongs.size()];
        out += "','album':'";
        out += kAlbums[next() % kAlbums.size()];
        out += "','";
        // About a third of the records carry further keys between album and artist.
        if (next() % 3 == 0)
            out += "albumid':'" + albumId
                   + "','albumpic':'http://img1.kwcdn.kuwo.cn/star/albumcover/" + albumId
                   + ".jpg','";
        out += "artist':'";
        out += kSingers[next() % kSingers.size()];
        out += "','artistid':'" + artistId + "','duration':'" + std::to_string(120 + next() % 300)
               + "','formats':'WMA96|WMA128|MP3H|MP3192|MP3128|ALFLAC|AAC48|AAC24'"
                 ",'mp3sig':'"
               + std::to_string(next()) + std::to_string(next()) + "','MUSICRID':'" + rid
               + "','hasmv':'" + std::to_string(next() % 2)
               + "','pay':'16515324','online':'1','copyright':'0','isstar':'0'}";
    }
    out += "]}} catch(e) {}";
    return out;
}

} // namespace zevo::bench
