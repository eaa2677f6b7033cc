// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/song_download.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>

#include <unistd.h>

#include "core/file_services.h"
#include "core/held_names.h"
#include "core/partial_file.h"
#include "core/song_lock.h"
#include "files/song_file_names.h"
#include "files/song_tags.h"
#include "os/file_sync.h"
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

// Where the complete file went: its name now, or that the song file name was taken
// meanwhile by a song of someone else's (the file stays where it was then).
struct FinalName {
    FilePath name;
    bool songFileTaken = false;
};

// Moves the complete file to the song file name (when it names a file in SaveFolder), else
// to the rid name, else to the first free numbered rid name; never over an existing file.
// A song file name the file system refuses sends the song to the rid names; one taken by
// a song meanwhile (another program, a user) means the song is there: nothing is moved.
FinalName MoveToFinalName(const FilePath& partial, const std::optional<FilePath>& songFile,
                          const FilePath& folder, const Text& rid)
{
    if (songFile) {
        if (RenameNoReplace(partial, *songFile))
            return {*songFile};
        // A symlink to nowhere holds the name but no song: the rid names then.
        if (errno == EEXIST && PathExists(*songFile))
            return {{}, true};
    }
    FilePath target = RidFileName(folder, rid);
    for (int number = 2; number < INT_MAX; ++number) {
        if (RenameNoReplace(partial, target))
            return {target};
        // Refused with nothing of that name there: the name itself is unusable, and so are
        // higher numbers. Anything there, even a symlink to nowhere, means: the next one.
        if (!NameTaken(target))
            break;
        target = NumberedRidFileName(folder, rid, number);
    }
    return {};
}

// Gives the complete song its final name (MoveToFinalName) so that it survives a power cut:
// its bytes reach the device before a name shows them, and the name before anyone is told.
// Where a sync fails the song may not survive a crash: it is not kept (no name).
FinalName StoreDurably(PartialFile& song, const std::optional<FilePath>& songFile,
                       const FilePath& folder, const Text& rid)
{
    if (!SyncFileData(song.Fd()))
        return {};
    const FinalName stored = MoveToFinalName(song.Path(), songFile, folder, rid);
    if (stored.name.IsEmpty())
        return stored;
    if (!SyncFolder(folder)) {
        if (StillNamed(stored.name, song.Fd()))
            ::unlink(stored.name.CStr());
        return {};
    }
    song.Keep();
    return stored;
}

// The final status of the download on its row, where its song lies and why it failed;
// nothing for a download that downloaded nothing.
void ShowOnRow(SongList& songs, const RowRef& ref, const SongDownloadResult& result)
{
    const Text& status = DownloadStatus(result);
    if (status.empty())
        return;
    if (!result.storedFile.IsEmpty())
        songs.SetStoredFile(ref, result.storedFile);
    songs.SetCell(ref, kColumnMp3OrStatus, status);
    if (!result.failureCause.empty())
        songs.SetStatusNote(ref, result.failureCause);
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
    context.messages.MessageBox(NeedAddressMessage(), MessageIcon::Information);
    return false;
}

void StartDownload(AppContext& context, JobThreads& jobs)
{
    const RowRef ref = context.songs.SelectedRowRef();
    if (!jobs.Start([&context, ref] { DownloadSong(context, ref); }))
        FailUnstartedDownload(context, ref);
}

void FailUnstartedDownload(AppContext& context, const RowRef& ref, const DownloadEnded& ended)
{
    SongDownloadResult result;
    result.singer = context.songs.GetCell(ref, kColumnSinger);
    result.songName = context.songs.GetCell(ref, kColumnName);
    ShowOnRow(context.songs, ref, result);
    if (ended)
        ended(result);
}

SongDownloadResult DownloadSongRow(AppContext& context, const RowRef& ref,
                                   const DownloadProgress& onTransfer,
                                   const ReconnectNotice& onReconnect)
{
    static const Text kAlreadyDownloaded = Gbk("别贪心，已经下载过了");
    static const Text kMp3Marker = ".mp3";
    SongList& songs = context.songs;
    // Read once: the song's file, its lock, its partial files and its final name all lie in
    // one folder, even when the folder is changed meanwhile.
    const FilePath folder = context.saveFolder.Get();
    // Leftovers of killed runs go at the first download into a folder, also when the song
    // turns out to be there already; those of running downloads are locked and stay.
    RemoveStaleFilesIfDue(folder);

    const Text singer = songs.GetCell(ref, kColumnSinger);
    const Text songName = songs.GetCell(ref, kColumnName);
    const auto resultOf = [&singer, &songName](SongDownloadOutcome outcome,
                                               const FilePath& storedFile = {},
                                               const Text& message = {}) {
        return SongDownloadResult{outcome, storedFile, message, false, singer, songName, {}};
    };
    const FilePath songFile = SongFileName(folder, singer, songName);
    // A download of this song that runs already (here or in another process) is waited for:
    // the check below then finds its song. Until then this row stays as it is.
    const SongLock songLock(folder, songFile);
    // Cancelled while it waited: the user has moved on (the program ends).
    if (songLock.Cancelled())
        return resultOf(SongDownloadOutcome::Failed);
    const SongDownloadResult alreadyThere =
        resultOf(SongDownloadOutcome::AlreadyThere, songFile, kAlreadyDownloaded);
    if (PathExists(songFile))
        return alreadyThere;
    const Text address = songs.GetCell(ref, kColumnMp3OrStatus);
    if (FindText(address, kMp3Marker) <= 0)
        return resultOf(SongDownloadOutcome::NoAddress, {}, NeedAddressMessage());
    // The bar starts from 0 the moment the row reads "歌曲下载中...", and the next status
    // written ends it.
    ProgressReporter reporter(songs, ref, onTransfer);
    songs.SetStatusWithProgress(ref, StatusDownloading());

    const Text rid = songs.GetCell(ref, kColumnRid);
    if (!IsUsableRid(rid))
        return resultOf(SongDownloadOutcome::Failed);

    PartialFile partial(folder);
    if (!partial.Valid())
        return resultOf(SongDownloadOutcome::Failed);
    // A song stored as served goes to the device while it arrives, so its sync costs little;
    // one that is tagged is stored as a new copy, and the served file never needs writing.
    EarlyWriteback writeback(partial.Fd());
    const bool storedAsServed = !context.writeTags;
    const DownloadProgress progress = [&](long long received, long long total) {
        reporter.Report(received, total);
        if (storedAsServed)
            writeback.Grown(received);
    };
    const DownloadOutcome transfer =
        context.system.DownloadToFile(address, partial.Fd(), progress, onReconnect);
    if (!transfer.complete) {
        SongDownloadResult failed = resultOf(SongDownloadOutcome::Failed);
        failed.failureCause = DescribeDownloadBreak(transfer);
        return failed;
    }
    // Tagging never costs the song: without a tagged copy the song goes on as served.
    const TaggedSong tagged = TagDownloadedSong(context, ref, partial, folder);
    PartialFile& song = tagged.file ? *tagged.file : partial;

    // A "/" in the names would put the song into another folder, even out of SaveFolder:
    // such a name is as unusable as one the file system refuses.
    const std::optional<FilePath> usableSongFile =
        IsUsableSongName(singer, songName) ? std::optional<FilePath>(songFile) : std::nullopt;
    const FinalName stored = StoreDurably(song, usableSongFile, folder, rid);
    if (stored.songFileTaken) {
        SongDownloadResult result = alreadyThere;
        result.transferred = true;
        return result;
    }
    if (stored.name.IsEmpty())
        return resultOf(SongDownloadOutcome::Failed);
    return resultOf(stored.name == songFile ? SongDownloadOutcome::Downloaded
                                            : SongDownloadOutcome::RenameByHand,
                    stored.name);
}

const Text& DownloadStatus(const SongDownloadResult& result)
{
    static const Text none;
    switch (result.outcome) {
    case SongDownloadOutcome::Failed:
        return StatusDownloadFailed();
    case SongDownloadOutcome::Downloaded:
        return StatusDownloaded();
    case SongDownloadOutcome::RenameByHand:
        return StatusRenameByHand();
    case SongDownloadOutcome::AlreadyThere:
        // The song file appeared while this row was downloading: the row stops reading
        // "歌曲下载中..." and points at the song, which lies under its name.
        return result.transferred ? StatusDownloaded() : none;
    case SongDownloadOutcome::NoAddress:
        break;
    }
    return none;
}

void DownloadSong(AppContext& context, const DownloadEnded& ended)
{
    DownloadSong(context, context.songs.SelectedRowRef(), ended);
}

void DownloadSong(AppContext& context, const RowRef& ref, const DownloadEnded& ended)
{
    // A later search starts a new generation of the list, and the writes below then land
    // nowhere instead of on a stranger's row.
    const SongDownloadResult result = DownloadSongRow(context, ref);
    ShowOnRow(context.songs, ref, result);
    if (ended)
        ended(result);
    if (!result.message.empty())
        context.messages.MessageBox(result.message, MessageIcon::Information);
}

} // namespace zevo
