#include "files/song_tags.h"

#include "core/file_services.h"
#include "core/settings_switch.h"

namespace zevo {

bool LoadTagWriting(const IniFile& settings)
{
    return ReadSettingsSwitch(settings, "tags", "write");
}

Bytes FetchCoverPicture(SystemServices& system, const Text& address)
{
    if (address.empty())
        return {};
    Bytes picture = system.HttpReadBoundedFile(address, kMaxCoverBytes, kMaxCoverSeconds);
    if (picture.size() > kMaxCoverBytes || PictureMimeType(picture).empty())
        return {};
    return picture;
}

std::unique_ptr<PartialFile> TagDownloadedSong(AppContext& context, const RowRef& ref,
                                               const PartialFile& served,
                                               const std::string& folder)
{
    if (!context.writeTags || !StartsLikeMp3(served.Fd()))
        return nullptr;
    SongTags tags;
    tags.title = context.songs.GetCell(ref, kColumnName);
    tags.artist = context.songs.GetCell(ref, kColumnSinger);
    tags.album = context.songs.GetCell(ref, kColumnAlbum);
    tags.picture = FetchCoverPicture(context.system, context.songs.GetCell(ref, kColumnPicture));
    auto tagged = std::make_unique<PartialFile>(folder);
    if (!tagged->Valid()
        || WriteTaggedCopy(served.Path(), tagged->Path(), tagged->Fd(), tags)
               != TagWriteResult::Tagged)
        return nullptr;
    return tagged;
}

} // namespace zevo
