#pragma once

#include "core/app_context.h"

namespace zevo {

// True when the selected row's `column` contains `marker`; otherwise shows
// "请先获取歌曲地址" and returns false. Runs on its caller's thread.
bool RequireAddress(AppContext& context, int column, const Text& marker);
// Menu "下载歌曲": starts DownloadSong on a new worker and returns at once.
void StartDownload(AppContext& context);
// Downloads the selected row's song into SaveFolder and stores it as "singer - song name.mp3",
// else under its rid name, else under a numbered rid name; never over a file that is there.
// The transfer goes into a hidden file of its own first, behind room for the tag, and is
// tagged (TagDownloadedSong) before it is moved. Only a whole 2xx body counts: anything
// less ends in "下载失败" with no file left behind, and a rid that would leave
// SaveFolder is refused the same way. Runs on a worker.
void DownloadSong(AppContext& context);

} // namespace zevo
