// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/song_tags.h"

#include "core/settings_switch.h"

namespace zevo {

// The key is read through ReadSettingsSwitch, which decides what counts as off.
bool LoadTagWriting(const IniFile& settings)
{
    return ReadSettingsSwitch(settings, "tags", "write");
}

Bytes FetchCoverPicture(SystemServices& system, const Text& address)
{
    if (address.empty())
        return {};
    Bytes picture = system.HttpReadBoundedFile(address, kMaxCoverBytes, kMaxCoverSeconds);
    // A cover larger than kMaxCoverBytes, or without a JPEG or PNG signature, gives no picture, so
    // the tag gets no cover rather than one PictureMimeType cannot name.
    if (picture.size() > kMaxCoverBytes || PictureMimeType(picture).empty())
        return {};
    return picture;
}

TaggedSong TagDownloadedSong(AppContext& context, const RowRef& ref, const PartialFile& served,
                             const FilePath& folder)
{
    // These checks come first, so no cover is fetched for a song that will not be tagged; the
    // empty result is Untouched with no file.
    if (!context.writeTags || !StartsLikeMp3(served.Fd()))
        return {};
    SongTags tags;
    tags.title = context.songs.GetCell(ref, kColumnName);
    tags.artist = context.songs.GetCell(ref, kColumnSinger);
    tags.album = context.songs.GetCell(ref, kColumnAlbum);
    tags.picture = FetchCoverPicture(context.system, context.songs.GetCell(ref, kColumnPicture));
    // The result starts as Failed, so a copy file that is not Valid reports Failed without any
    // writing.
    TaggedSong tagged{TagWriteResult::Failed, std::make_unique<PartialFile>(folder)};
    if (tagged.file->Valid())
        tagged.result = WriteTaggedCopy(served, *tagged.file, tags);
    // Only a Tagged result keeps its file, so the caller never gets a half-written copy.
    if (tagged.result != TagWriteResult::Tagged)
        tagged.file.reset();
    return tagged;
}

} // namespace zevo
