#pragma once

// Tags for a finished download: the row's song name, singer and album, and the artist
// picture as the front cover, unless section "tags" of the settings file turns it off.

#include "core/app_context.h"

namespace zevo {

// Covers larger than this are left out rather than bloating every copy of the song.
inline constexpr size_t kMaxCoverBytes = size_t{4} << 20;

// Key "write" of section "tags" in the settings file: "0" (or "false", "no", "off") turns
// tagging off; missing or anything else leaves it on. The program never writes the key.
bool LoadTagWriting(Runtime& runtime);

// The picture at `address` through the HTTP file read, when it is a JPEG or PNG of at most
// kMaxCoverBytes; empty otherwise, and without a request for an empty address.
Bytes FetchCoverPicture(Runtime& runtime, const Text& address);

// Tags `fileName` (the complete download, still owned by this download) from the row `ref`
// read now. Does nothing when tagging is off or the row has nothing to give; any failure
// leaves the file exactly as served, so the download's outcome stands.
void TagDownloadedSong(AppContext& context, const RowRef& ref, const Text& fileName);

} // namespace zevo
