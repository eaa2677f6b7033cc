// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two names a downloaded song can carry in SaveFolder, and the status texts of column 5
// that tell them apart.

#include "os/file_path.h"
#include "text/text_types.h"

namespace zevo {

// The names are made of program texts (GBK) and joined to SaveFolder's bytes as UTF-8.

// SaveFolder + "/" + singer + " - " + song name + ".mp3", without any cleaning.
FilePath SongFileName(const FilePath& saveFolder, const Text& singer, const Text& songName);
// SaveFolder + "/" + rid + ".mp3".
FilePath RidFileName(const FilePath& saveFolder, const Text& rid);
// SaveFolder + "/" + rid + " (n).mp3": where the song goes when the rid name is taken.
FilePath NumberedRidFileName(const FilePath& saveFolder, const Text& rid, int number);
// False for a rid that would not name a plain file inside SaveFolder: empty, holding a
// path separator, "..", or a zero byte.
bool IsUsableRid(const Text& rid);
// False when singer or song name hold a path separator or a zero byte: the song file name
// would then point into another folder (or out of SaveFolder), not name a file in it.
bool IsUsableSongName(const Text& singer, const Text& songName);

// Status texts of column 5 written by a download.
const Text& StatusDownloading(); // "歌曲下载中..."
const Text& StatusDownloaded(); // "下载成功"
const Text& StatusRenameByHand(); // "需手动定位修改歌名！"
const Text& StatusDownloadFailed(); // "下载失败"

} // namespace zevo
