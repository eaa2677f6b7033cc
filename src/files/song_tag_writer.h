#pragma once

// Title, artist, album and cover in a downloaded mp3, written with TagLib as ID3v2.3 (the
// version every player, phone and car radio reads). The song on disk is replaced only by a
// complete, checked copy: a failure leaves the file exactly as it was.

#include <string>

#include "text/text_types.h"

namespace zevo {

// What goes into the tag. Empty texts leave the file's own frames alone; an empty picture
// adds none.
struct SongTags {
    Text title;   // GBK
    Text artist;  // GBK
    Text album;   // GBK
    Bytes picture;  // a JPEG or PNG file's bytes, stored as they are
};

enum class TagWriteResult {
    Tagged,     // the file now holds the tag, its audio bytes unchanged
    Untouched,  // nothing to write, or not MPEG audio TagLib can handle: left as it was
    Failed,     // tagging or replacing the file failed: left as it was
    Broken,     // the served bytes could not be laid out again: the file is no song
};

// The MIME type of a JPEG or PNG picture by its signature; empty for anything else.
std::string PictureMimeType(const Bytes& picture);

// True when `path` (a file-system name) is MPEG audio that WriteSongTags can tag.
bool IsTaggableSong(const std::string& path);

// Tags the mp3 `path` (a file-system name) in place. The file must belong to the caller:
// it is replaced through a hidden sibling created for the purpose.
TagWriteResult WriteSongTags(const std::string& path, const SongTags& tags);

// Tags the download `path` whose served bytes start at offset `gap`, the room in front
// left for the tag. When the tag fits the room and the served file's own leading tag, it
// is written there, padded, and the audio never moves; a larger tag is written with a copy
// of the audio as WriteSongTags does. Whatever else happens, the room is removed again:
// the file is then exactly the served bytes (Untouched, Failed), or, should even that
// fail, Broken, and the file must not be kept.
TagWriteResult WriteSongTagsBehindGap(const std::string& path, long long gap, const SongTags& tags);

} // namespace zevo
