// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/song_actions.h"

#include "core/file_services.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "text/gbk.h"

namespace zevo {

void CopySongAddress(AppContext& context, Desktop& desktop)
{
    if (!RequireAddress(context, kColumnMp3OrStatus, ".mp3"))
        return;
    const int row = context.songs.SelectedRow();
    desktop.SetClipboardText(context.songs.GetCell(row, kColumnMp3OrStatus));
}

void LocateSongFile(AppContext& context, Desktop& desktop)
{
    static const Text kLocateFailed = Gbk("定位失败，请确认文件是否存在");
    const SongList& songs = context.songs;
    const int row = songs.SelectedRow();
    // Only a download whose rename was refused leaves the song under its rid name, or under a
    // numbered rid name when that was taken; the row remembers which.
    FilePath path;
    if (songs.GetCell(row, kColumnMp3OrStatus) == StatusRenameByHand()) {
        path = songs.GetStoredFile(row);
        if (path.IsEmpty())
            path = RidFileName(context.saveFolder.Get(), songs.GetCell(row, kColumnRid));
    } else {
        path = SongFileName(context.saveFolder.Get(), songs.GetCell(row, kColumnSinger),
                            songs.GetCell(row, kColumnName));
    }
    if (!OpenFolderAndSelect(desktop, path))
        desktop.MessageBox(kLocateFailed, MessageIcon::Information);
}

bool OpenFolderAndSelect(Desktop& desktop, const FilePath& path)
{
    if (!PathExists(path))
        return false;
    return desktop.ShowFileInFolder(path);
}

} // namespace zevo
