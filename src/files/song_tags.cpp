#include "files/song_tags.h"

#include <algorithm>

#include "core/file_services.h"
#include "files/song_tag_writer.h"

namespace zevo {

bool LoadTagWriting(Runtime& runtime)
{
    Text value = runtime.IniRead(SettingsPath(runtime), "tags", "write", "1");
    std::transform(value.begin(), value.end(), value.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return value != "0" && value != "false" && value != "no" && value != "off";
}

Bytes FetchCoverPicture(Runtime& runtime, const Text& address)
{
    if (address.empty())
        return {};
    Bytes picture = runtime.HttpReadFile(address);
    if (picture.size() > kMaxCoverBytes || PictureMimeType(picture).empty())
        return {};
    return picture;
}

void TagDownloadedSong(AppContext& context, const RowRef& ref, const Text& fileName)
{
    // A body that is no mp3 costs no request for its cover.
    const std::string file = FileSystemName(fileName);
    if (!context.writeTags || !IsTaggableSong(file))
        return;
    SongTags tags;
    tags.title = context.songs.GetCell(ref, kColumnName);
    tags.artist = context.songs.GetCell(ref, kColumnSinger);
    tags.album = context.songs.GetCell(ref, kColumnAlbum);
    tags.picture = FetchCoverPicture(context.runtime, context.songs.GetCell(ref, kColumnPicture));
    WriteSongTags(file, tags);
}

} // namespace zevo
