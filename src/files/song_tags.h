#pragma once

// Tags for a finished download: the row's song name, singer and album, and the artist
// picture as the front cover, unless section "tags" of the settings file turns it off.

#include <optional>

#include "core/app_context.h"
#include "files/song_tag_writer.h"

namespace zevo {

// Covers larger than this are left out rather than bloating every copy of the song.
inline constexpr size_t kMaxCoverBytes = size_t{4} << 20;

// Key "write" of section "tags" in the settings file: "0" (or "false", "no", "off") turns
// tagging off; missing or anything else leaves it on. The program never writes the key.
bool LoadTagWriting(Runtime& runtime);

// The picture at `address` through the HTTP file read, when it is a JPEG or PNG of at most
// kMaxCoverBytes; empty otherwise, and without a request for an empty address.
Bytes FetchCoverPicture(Runtime& runtime, const Text& address);

// Room left in front of a song's body for a tag, beyond the cover it will carry.
inline constexpr long long kTagMargin = 16 * 1024;

// What a download of row `ref` starting now will tag its file with: the row's texts and
// the cover fetched now. Nothing when tagging is off or the row has nothing to give.
std::optional<SongTags> DownloadTags(AppContext& context, const RowRef& ref);

// The room to leave in front of the body for `tags`: the cover and a margin for the texts
// and the served file's own frames, in whole 4096-byte blocks.
long long TagRoom(const SongTags& tags);

// Tags `fileName` (the complete download, still owned by this download) whose served
// bytes start at offset `gap`. False only when the file could be neither tagged nor laid
// out as the served bytes: it is then no song and must go. Any other failure leaves the
// file exactly as served, so the download's outcome stands.
bool TagDownloadedSong(const FilePath& fileName, long long gap, const SongTags& tags);

} // namespace zevo
