#include "files/song_download.h"

#include <algorithm>

#include <unistd.h>

#include "core/file_services.h"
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

// An incomplete transfer must not be mistaken for the song later on.
void RemoveDownloadFile(const Text& name)
{
    ::unlink(FileSystemName(name).c_str());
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
    const Text songFile = SongFileName(context.saveFolder.Get(),
                                       songs.GetCell(ref, kColumnSinger),
                                       songs.GetCell(ref, kColumnName));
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
    const Text downloadFile = DownloadFileName(context.saveFolder.Get(), rid);

    ProgressReporter reporter(songs, ref);
    const DownloadOutcome outcome = runtime.DownloadToFile(
        address, downloadFile,
        [&reporter](long long received, long long total) { reporter.Report(received, total); });
    if (!outcome.complete) {
        if (outcome.written)
            RemoveDownloadFile(downloadFile);
        songs.SetCell(ref, kColumnStatus, StatusDownloadFailed());
        return;
    }
    TagDownloadedSong(context, ref, downloadFile);
    // The rename never replaces a file, also one that appeared since the check above.
    const bool moved = runtime.RenameFile(downloadFile, songFile);
    songs.SetCell(ref, kColumnStatus, moved ? StatusDownloaded() : StatusRenameByHand());
}

} // namespace zevo
