#include "files/song_tags.h"

#include "core/file_services.h"
#include "text/ascii_case.h"

namespace zevo {

bool LoadTagWriting(Runtime& runtime)
{
    const Text value =
        LowerAsciiLetters(runtime.IniRead(SettingsPath(runtime), "tags", "write", "1"));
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

std::optional<SongTags> DownloadTags(AppContext& context, const RowRef& ref)
{
    if (!context.writeTags)
        return std::nullopt;
    SongTags tags;
    tags.title = context.songs.GetCell(ref, kColumnName);
    tags.artist = context.songs.GetCell(ref, kColumnSinger);
    tags.album = context.songs.GetCell(ref, kColumnAlbum);
    tags.picture = FetchCoverPicture(context.runtime, context.songs.GetCell(ref, kColumnPicture));
    if (tags.title.empty() && tags.artist.empty() && tags.album.empty() && tags.picture.empty())
        return std::nullopt;
    return tags;
}

long long TagRoom(const SongTags& tags)
{
    constexpr long long kBlock = 4096;
    const long long room = static_cast<long long>(tags.picture.size()) + kTagMargin;
    return (room + kBlock - 1) / kBlock * kBlock;
}

bool TagDownloadedSong(const FilePath& fileName, long long gap, const SongTags& tags)
{
    return WriteSongTagsBehindGap(fileName.Native(), gap, tags) != TagWriteResult::Broken;
}

} // namespace zevo
