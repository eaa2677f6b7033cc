// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Title, artist, album and cover in a downloaded mp3, written with TagLib as ID3v2.3 (the
// version every player, phone and car radio reads), or as ID3v2.4 into a served tag of that
// version with frames of its own, which v2.3 cannot all hold. The song's own other frames stay. The tagged
// song is a new file: the tag, then the served audio copied as it is, so a failure never
// harms the served file.

#include <string>

#include <sys/types.h>

#include "core/partial_file.h"
#include "text/text_types.h"

namespace zevo {

// What goes into the tag. Empty texts leave the file's own frames alone; an empty picture
// adds none.
struct SongTags {
    Text title; // GBK
    Text artist; // GBK
    Text album; // GBK
    Bytes picture; // a JPEG or PNG file's bytes, stored as they are
};

enum class TagWriteResult {
    Tagged, // the tagged song was written, its audio bytes those served
    Untouched, // nothing to write, or no mp3: nothing was written
    Failed, // writing or checking the tagged song failed
};

// The MIME type of a JPEG or PNG picture by its signature; empty for anything else.
std::string PictureMimeType(const Bytes& picture);

// A served song's own ID3v2 tag larger than this is not merged with ours: TagLib holds a
// tag in memory a few times over, and a real song's tag (its cover included) is far smaller.
inline constexpr off_t kMaxServedTagBytes = off_t{16} << 20;

// True when the file open as `fd` starts as an mp3 does: two MPEG audio frames in a row, or an
// ID3v2 tag of at most kMaxServedTagBytes with them right behind it. Reads a few bytes;
// TagLib never sees a file that fails it.
bool StartsLikeMp3(int fd);

// Writes the served song `served`, which StartsLikeMp3, with the tag into `copy`, an empty
// file the caller owns, and checks it there. `served` is only read.
TagWriteResult WriteTaggedCopy(const PartialFile& served, const PartialFile& copy,
                               const SongTags& tags);

} // namespace zevo
