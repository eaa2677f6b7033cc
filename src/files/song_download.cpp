#include "files/song_download.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "core/file_services.h"
#include "core/partial_file.h"
#include "files/song_file_names.h"
#include "files/song_tags.h"
#include "text/gbk.h"
#include "text/text_helpers.h"

namespace zevo {
namespace {

// Passes the download's progress to the row as a percentage (-1 while the length is
// unknown), only when the figure changes, so a large file does not flood the list.
class ProgressReporter {
public:
    // Starts the row at 0, so the figure of an earlier download of it is not shown again.
    ProgressReporter(SongList& songs, const RowRef& ref, const DownloadProgress& onTransfer)
        : m_songs(songs), m_ref(ref), m_onTransfer(onTransfer)
    {
        m_songs.SetProgress(m_ref, m_last);
    }

    void Report(long long received, long long total)
    {
        if (m_onTransfer)
            m_onTransfer(received, total);
        int percent = -1;
        if (total > 0)
            percent = static_cast<int>(std::min(received, total) * 100 / total);
        if (percent == m_last)
            return;
        m_last = percent;
        m_songs.SetProgress(m_ref, percent);
    }

private:
    SongList& m_songs;
    RowRef m_ref;
    const DownloadProgress& m_onTransfer;
    int m_last = 0;
};

// Moves the complete file to the song file name (when it names a file in SaveFolder), else
// to the rid name, else to the first free numbered rid name; never over an existing file.
// The name it now has, or empty when none would take it.
FilePath MoveToFinalName(const FilePath& partial,
                         const std::optional<FilePath>& songFile, const FilePath& folder,
                         const Text& rid)
{
    if (songFile && RenameNoReplace(partial.Native(), songFile->Native()))
        return *songFile;
    FilePath target = RidFileName(folder, rid);
    for (int number = 2; number < INT_MAX; ++number) {
        if (RenameNoReplace(partial.Native(), target.Native()))
            return target;
        // Refused with nothing of that name there: the name itself is unusable, and so are
        // higher numbers. Anything there, even a symlink to nowhere, means: the next one.
        if (!NameTaken(target.Native()))
            break;
        target = NumberedRidFileName(folder, rid, number);
    }
    return {};
}

SongDownloadResult Ended(SongDownloadOutcome outcome, const FilePath& storedFile = {})
{
    return SongDownloadResult{outcome, storedFile, {}};
}

} // namespace

const Text& NeedAddressMessage()
{
    static const Text text = Gbk("请先获取歌曲地址");
    return text;
}

bool RequireAddress(AppContext& context, int column, const Text& marker)
{
    const int row = context.songs.SelectedRow();
    if (FindText(context.songs.GetCell(row, column), marker) > 0)
        return true;
    context.messages.MessageBox(NeedAddressMessage(), kIconInformation);
    return false;
}

void StartDownload(AppContext& context)
{
    context.system.StartThread([&context] { DownloadSong(context); });
}

SongDownloadResult DownloadSongRow(AppContext& context, const RowRef& ref,
                                   const DownloadProgress& onTransfer)
{
    static const Text kAlreadyDownloaded = Gbk("别贪心，已经下载过了");
    static const Text kMp3Marker = ".mp3";
    SongList& songs = context.songs;

    const Text singer = songs.GetCell(ref, kColumnSinger);
    const Text songName = songs.GetCell(ref, kColumnName);
    const FilePath songFile = SongFileName(context.saveFolder.Get(), singer, songName);
    if (PathExists(songFile.Native()))
        return SongDownloadResult{SongDownloadOutcome::AlreadyThere, songFile, kAlreadyDownloaded};
    const Text address = songs.GetCell(ref, kColumnMp3OrStatus);
    if (FindText(address, kMp3Marker) <= 0)
        return SongDownloadResult{SongDownloadOutcome::NoAddress, {}, NeedAddressMessage()};
    // The bar starts from 0 the moment the row reads "歌曲下载中...", and the next status
    // written ends it.
    ProgressReporter reporter(songs, ref, onTransfer);
    songs.SetStatusWithProgress(ref, StatusDownloading());

    const Text rid = songs.GetCell(ref, kColumnRid);
    if (!IsUsableRid(rid))
        return Ended(SongDownloadOutcome::Failed);
    const FilePath folder = context.saveFolder.Get();
    const std::string& folderName = folder.Native();

    // Partial files a closed or killed run left behind go first; those of running
    // downloads are locked and stay.
    RemoveStalePartialFiles(folderName);
    PartialFile partial(folderName);
    if (!partial.Valid())
        return Ended(SongDownloadOutcome::Failed);
    const DownloadProgress progress = [&reporter](long long received, long long total) {
        reporter.Report(received, total);
    };
    if (!context.system.DownloadToFile(address, partial.Fd(), progress).complete)
        return Ended(SongDownloadOutcome::Failed);
    // Tagging never costs the song: without a tagged copy the song goes on as served.
    const std::unique_ptr<PartialFile> tagged = TagDownloadedSong(context, ref, partial, folderName);
    PartialFile& song = tagged ? *tagged : partial;

    // A "/" in the names would put the song into another folder, even out of SaveFolder:
    // such a name is as unusable as one the file system refuses.
    const std::optional<FilePath> usableSongFile =
        IsUsableSongName(singer, songName) ? std::optional<FilePath>(songFile) : std::nullopt;
    const FilePath stored =
        MoveToFinalName(FilePath(song.Path()), usableSongFile, folder, rid);
    if (stored.IsEmpty())
        return Ended(SongDownloadOutcome::Failed);
    song.Keep();
    return Ended(stored == songFile ? SongDownloadOutcome::Downloaded
                                    : SongDownloadOutcome::RenameByHand,
                 stored);
}

const Text& DownloadStatus(SongDownloadOutcome outcome)
{
    static const Text none;
    switch (outcome) {
    case SongDownloadOutcome::Failed:
        return StatusDownloadFailed();
    case SongDownloadOutcome::Downloaded:
        return StatusDownloaded();
    case SongDownloadOutcome::RenameByHand:
        return StatusRenameByHand();
    case SongDownloadOutcome::AlreadyThere:
    case SongDownloadOutcome::NoAddress:
        break;
    }
    return none;
}

void DownloadSong(AppContext& context)
{
    // The row is read once; a later search starts a new generation and the writes below
    // then land nowhere instead of on a stranger's row.
    const RowRef ref = context.songs.SelectedRowRef();
    const SongDownloadResult result = DownloadSongRow(context, ref);
    if (!result.message.empty()) {
        context.messages.MessageBox(result.message, kIconInformation);
        return;
    }
    if (!result.storedFile.IsEmpty())
        context.songs.SetStoredFile(ref, result.storedFile);
    context.songs.SetCell(ref, kColumnMp3OrStatus, DownloadStatus(result.outcome));
}

} // namespace zevo
