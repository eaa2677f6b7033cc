// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The songs the fake music service knows. Texts are UTF-8 and written the way the service
// writes them into its search answer (so they may hold "&nbsp;" or "&amp;"). Plain data,
// free of any server code, so a stand-alone demo server can serve the same catalogue.

#include <string>
#include <utility>
#include <vector>

namespace zevo::test {

struct FakeSong {
    std::string rid; // "MUSIC_<number>", as the service spells song ids
    std::string name; // songName of the search answer
    std::string album;
    std::string albumId;
    std::string artist;
    std::string artistId;
    // Keys the answer puts between albumid and artist in this song's record, in order.
    std::vector<std::pair<std::string, std::string>> extraKeys;
    std::string formats = "WMA96|MP3128|MP3192|AAC48";

    // Paths under "/resource/" of the service's download host.
    std::string mp3Path; // standard quality
    std::string highQualityPath; // where the link-conversion host points
    std::string aacPath;
    std::string picturePath; // the artist picture

    std::string mp3Bytes; // served for mp3Path and highQualityPath
    std::string aacBytes;
    std::string pictureBytes;

    // Tags left out of the song-information document ("mp3path", "mp3dl", "aacdl", "aacpath",
    // "artist_pic240"). Without "mp3path" the document names no ".mp3" and resolution fails.
    std::vector<std::string> omittedTags;
};

// A dozen songs: Chinese and ASCII names, a singer with "&", a name with "/" and ":", a
// name with characters GBK lacks, records with extra keys, and one song ("消失的歌",
// MUSIC_404404) whose resolution fails.
std::vector<FakeSong> DefaultCatalogue();

} // namespace zevo::test
