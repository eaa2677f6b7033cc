// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/song_file_names.h"

#include <string>

#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// `name`, a program text, as the file system spells it: UTF-8.
FilePath FileNameOf(const Text& name)
{
    return FilePath(GbkToUtf8(name));
}

} // namespace

FilePath SongFileName(const FilePath& saveFolder, const Text& singer, const Text& songName)
{
    return saveFolder.Join(FileNameOf(singer + " - " + songName + ".mp3"));
}

FilePath RidFileName(const FilePath& saveFolder, const Text& rid)
{
    return saveFolder.Join(FileNameOf(rid + ".mp3"));
}

FilePath NumberedRidFileName(const FilePath& saveFolder, const Text& rid, int number)
{
    return saveFolder.Join(FileNameOf(rid + " (" + std::to_string(number) + ").mp3"));
}

bool IsUsableRid(const Text& rid)
{
    // "/" and "." never occur inside a two-byte GBK character, so a byte search is exact.
    return !rid.empty() && rid.find('/') == Text::npos && rid.find('\0') == Text::npos
           && rid.find("..") == Text::npos;
}

bool IsUsableSongName(const Text& singer, const Text& songName)
{
    const auto plain = [](const Text& text) {
        return text.find('/') == Text::npos && text.find('\0') == Text::npos;
    };
    return plain(singer) && plain(songName);
}

const Text& StatusDownloading()
{
    static const Text text = Gbk("歌曲下载中...");
    return text;
}

const Text& StatusDownloaded()
{
    static const Text text = Gbk("下载成功");
    return text;
}

const Text& StatusRenameByHand()
{
    static const Text text = Gbk("需手动定位修改歌名！");
    return text;
}

const Text& StatusDownloadFailed()
{
    static const Text text = Gbk("下载失败");
    return text;
}

} // namespace zevo
