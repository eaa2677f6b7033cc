// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a song file's tags back with TagLib, for the tests of tagged downloads.

#include <string>
#include <vector>

namespace zevo::test {

struct TagPicture {
    int type = -1; // ID3v2 picture type; 3 is the front cover
    std::string mimeType;
    std::string data;
};

// What TagLib finds in an mp3 file; texts in UTF-8.
struct SongTagReadBack {
    bool valid = false; // TagLib opened it as an MPEG file
    unsigned version = 0; // ID3v2 major version; 0 without an ID3v2 tag
    bool hasId3v1 = false;
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string comment;
    std::vector<TagPicture> pictures;
};

SongTagReadBack ReadSongTags(const std::string& path);

// One frame of an ID3v2 tag as it stands in the file: its identifier and its bytes after
// the frame header.
struct RawTagFrame {
    std::string id;
    std::string payload;
};
// The frames of the ID3v2.3 or ID3v2.4 tag that starts `bytes`, read without TagLib, which
// converts and drops frames of its own accord; `version` gets the version byte (0 without
// a tag). Tags with unsynchronisation or an extended header are not read (none here has one).
std::vector<RawTagFrame> ListTagFrames(const std::string& bytes, unsigned& version);

// The bytes after a leading ID3v2 tag (all of them without one), as TagLib's header
// parser measures the tag.
std::string AfterLeadingTag(const std::string& bytes);

} // namespace zevo::test
