#include "files/song_download.h"

#include <algorithm>
#include <optional>

#include <unistd.h>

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
    ProgressReporter(SongList& songs, const RowRef& ref) : m_songs(songs), m_ref(ref)
    {
        m_songs.SetProgress(m_ref, m_last);
    }

    void Report(long long received, long long total)
    {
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
    int m_last = 0;
};

// A complete file that no name would take is dropped: nothing is kept that the row cannot
// point to.
void RemovePartialFile(const FilePath& name)
{
    ::unlink(name.Native().c_str());
}

// Bounds the search for a free name; a folder with this many leftovers of one kind has
// something wrong with it.
constexpr int kMaxNumberedNames = 1000;

// Streams the song into a hidden file that this download creates itself, so no file that
// was there before is ever opened for writing. The name of the complete file, or nothing
// (an incomplete transfer leaves no file).
std::optional<FilePath> TransferToPartialFile(Runtime& runtime, const FilePath& folder,
                                          const Text& address, ProgressReporter& reporter,
                                          long long leadingGap)
{
    const DownloadProgress progress = [&reporter](long long received, long long total) {
        reporter.Report(received, total);
    };
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const FilePath partial = PartialFileName(folder, number);
        if (runtime.FileExists(partial))
            continue;
        const DownloadOutcome outcome =
            runtime.DownloadToFile(address, partial, progress, leadingGap);
        if (outcome.complete)
            return partial;
        // Not created although it was free a moment ago: another download took the name.
        if (outcome.written || !runtime.FileExists(partial))
            return std::nullopt;
    }
    return std::nullopt;
}

// Moves the complete file to the song file name (when it names a file in SaveFolder), else
// to the rid name, else to the first free numbered rid name; never over an existing file.
// The name it now has, or empty when none would take it.
FilePath MoveToFinalName(Runtime& runtime, const FilePath& partial,
                         const std::optional<FilePath>& songFile, const FilePath& folder,
                         const Text& rid)
{
    if (songFile && runtime.RenameFile(partial, *songFile))
        return *songFile;
    const FilePath ridFile = DownloadFileName(folder, rid);
    if (runtime.RenameFile(partial, ridFile))
        return ridFile;
    for (int number = 2; number <= kMaxNumberedNames; ++number) {
        const FilePath numbered = NumberedDownloadFileName(folder, rid, number);
        if (runtime.RenameFile(partial, numbered))
            return numbered;
        // Refused although free: the name itself is unusable, and so are higher numbers.
        if (!runtime.FileExists(numbered))
            break;
    }
    return {};
}

} // namespace

bool RequireAddress(AppContext& context, int column, const Text& marker)
{
    static const Text kNeedAddress = Gbk("请先获取歌曲地址");
    const int row = context.songs.SelectedRow();
    if (FindText(context.songs.GetCell(row, column), marker) > 0)
        return true;
    context.runtime.MessageBox(kNeedAddress, kIconInformation);
    return false;
}

void StartDownload(AppContext& context)
{
    context.runtime.StartThread([&context] { DownloadSong(context); });
}

void DownloadSong(AppContext& context)
{
    static const Text kAlreadyDownloaded = Gbk("别贪心，已经下载过了");
    static const Text kMp3Marker = ".mp3";
    SongList& songs = context.songs;
    Runtime& runtime = context.runtime;

    // The row is read once; a later search starts a new generation and the writes below
    // then land nowhere instead of on a stranger's row.
    const RowRef ref = songs.SelectedRowRef();
    const Text singer = songs.GetCell(ref, kColumnSinger);
    const Text songName = songs.GetCell(ref, kColumnName);
    const FilePath songFile = SongFileName(context.saveFolder.Get(), singer, songName);
    if (runtime.FileExists(songFile)) {
        runtime.MessageBox(kAlreadyDownloaded, kIconInformation);
        return;
    }
    if (!RequireAddress(context, kColumnStatus, kMp3Marker))
        return;
    const Text address = songs.GetCell(ref, kColumnStatus);
    songs.SetCell(ref, kColumnStatus, StatusDownloading());

    const Text rid = songs.GetCell(ref, kColumnRid);
    if (!IsUsableRid(rid)) {
        songs.SetCell(ref, kColumnStatus, StatusDownloadFailed());
        return;
    }
    const FilePath folder = context.saveFolder.Get();

    // The cover is known before the transfer, so the body can land behind room for the
    // tag and tagging never has to move the song.
    const std::optional<SongTags> tags = DownloadTags(context, ref);
    const long long gap = tags ? TagRoom(*tags) : 0;
    ProgressReporter reporter(songs, ref);
    const std::optional<FilePath> partial =
        TransferToPartialFile(runtime, folder, address, reporter, gap);
    if (!partial) {
        songs.SetCell(ref, kColumnStatus, StatusDownloadFailed());
        return;
    }
    if (tags && !TagDownloadedSong(*partial, gap, *tags)) {
        RemovePartialFile(*partial);
        songs.SetCell(ref, kColumnStatus, StatusDownloadFailed());
        return;
    }
    // A "/" in the names would put the song into another folder, even out of SaveFolder:
    // such a name is as unusable as one the file system refuses.
    const std::optional<FilePath> usableSongFile =
        IsUsableSongName(singer, songName) ? std::optional<FilePath>(songFile) : std::nullopt;
    const FilePath stored = MoveToFinalName(runtime, *partial, usableSongFile, folder, rid);
    if (stored.IsEmpty()) {
        RemovePartialFile(*partial);
        songs.SetCell(ref, kColumnStatus, StatusDownloadFailed());
        return;
    }
    songs.SetStoredFile(ref, stored);
    songs.SetCell(ref, kColumnStatus,
                  stored == songFile ? StatusDownloaded() : StatusRenameByHand());
}

} // namespace zevo
