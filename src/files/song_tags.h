// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Tags for a finished download: the row's song name, singer and album, and the artist
// picture as the front cover, unless section "tags" of the settings file turns it off.

#include <memory>

#include "core/app_context.h"
#include "core/ini_file.h"
#include "core/partial_file.h"
#include "files/song_tag_writer.h"

namespace zevo {

// Covers larger than this are left out rather than bloating every copy of the song; the
// read stops as soon as a cover passes it.
inline constexpr size_t kMaxCoverBytes = size_t{4} << 20;
// A cover that has not come whole by then is left out, however steadily it trickles: the
// song is complete and waits for it.
inline constexpr long kMaxCoverSeconds = 15;

// Key "write" of section "tags" in the settings: "0" (or "false", "no", "off") turns
// tagging off; missing or anything else leaves it on. The program never writes the key.
bool LoadTagWriting(const IniFile& settings);

// The picture at `address` through the bounded HTTP file read, when it is a JPEG or PNG of
// at most kMaxCoverBytes that came within kMaxCoverSeconds; empty otherwise, and without a
// request for an empty address.
Bytes FetchCoverPicture(SystemServices& system, const Text& address);

// What tagging a download came to, and the tagged song when it is Tagged.
struct TaggedSong {
    TagWriteResult result = TagWriteResult::Untouched;
    std::unique_ptr<PartialFile> file; // a partial file of its own
};

// Tags the complete download `served` (this download's own partial file in `folder`) with
// row `ref`'s texts and cover, when tagging is on and the song is an mp3; the cover is
// fetched only then. Without a tagged song the song stays as served, whatever the reason.
TaggedSong TagDownloadedSong(AppContext& context, const RowRef& ref, const PartialFile& served,
                             const FilePath& folder);

} // namespace zevo
