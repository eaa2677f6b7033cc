// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "core/app_context.h"
#include "os/job_threads.h"
#include "web/download_outcome.h"

namespace zevo {

// How a download of one row ended.
enum class SongDownloadOutcome {
    AlreadyThere, // the song file was there already: nothing done
    NoAddress, // the row holds no mp3 address: nothing done
    Failed, // "下载失败": no file kept
    Downloaded, // "下载成功": stored under the song file name
    RenameByHand, // "需手动定位修改歌名！": stored under the rid name or a numbered one
};

// What a download did: the outcome, the file the song lies in (the song file for
// AlreadyThere) and the message the user is to see (AlreadyThere, NoAddress), else empty.
struct SongDownloadResult {
    SongDownloadOutcome outcome = SongDownloadOutcome::Failed;
    FilePath storedFile;
    Text message;
    // AlreadyThere after this download had transferred the song (the row reads
    // "歌曲下载中..."): the song file name was taken meanwhile, and this copy was dropped.
    bool transferred = false;
    // The song, as its row named it when the download started.
    Text singer;
    Text songName;
    // Failed in the transfer: why, in a few plain words (see DescribeDownloadBreak).
    std::string failureCause;
};

// Whoever hears of a download that ended, on the download's worker.
using DownloadEnded = std::function<void(const SongDownloadResult&)>;

// True when the selected row's `column` contains `marker`; otherwise shows
// "请先获取歌曲地址" and returns false. Runs on its caller's thread.
bool RequireAddress(AppContext& context, int column, const Text& marker);
// "请先获取歌曲地址".
const Text& NeedAddressMessage();
// Menu "下载歌曲": the row selected now, as the user chose it, is downloaded (DownloadSong)
// on a job of `jobs`, whatever the selection or the list becomes before the job runs;
// returns at once. On the thread of the choice. A job that cannot start is a failed download
// of that row.
void StartDownload(AppContext& context, JobThreads& jobs);
// Downloads the song of row `ref` into SaveFolder and stores it as "singer - song name.mp3",
// else under its rid name, else under a numbered rid name; never over a file that is there.
// A download of the same song file running already (in this or another process) is waited
// for first, so the song is transferred once: the later one then finds it there. A stored
// song is durable (its data and its name synced) before this returns; a failing sync is a
// failed download.
// Once it has an address the row reads "歌曲下载中..." with its progress from 0 (and
// `onTransfer` hears of the bytes); the final status is the caller's to show. The transfer
// goes into a hidden partial file of its own (a broken connection is reconnected for the
// rest, and `onReconnect` hears of it), is tagged there when it is an mp3, and only
// then moved. Only a whole 2xx body as served counts: anything less ends in Failed with no
// file left behind, and so does a rid that would leave SaveFolder. Runs on a worker.
SongDownloadResult DownloadSongRow(AppContext& context, const RowRef& ref,
                                   const DownloadProgress& onTransfer = {},
                                   const ReconnectNotice& onReconnect = {});
// The status a download leaves in column 5: "下载成功" (also for a song that someone else
// stored while this download transferred it), "需手动定位修改歌名！" or "下载失败"; empty when
// it downloaded nothing and leaves the row as it was.
const Text& DownloadStatus(const SongDownloadResult& result);
// Row `ref`'s download: DownloadSongRow, then the row's final status and stored file, then
// `ended` hears of the result, and last the message box, if any, is shown (the worker waits
// for it, until its job is cancelled). Runs on a worker.
void DownloadSong(AppContext& context, const RowRef& ref, const DownloadEnded& ended = {});
// DownloadSong of the row selected now, on the caller's thread.
void DownloadSong(AppContext& context, const DownloadEnded& ended = {});
// What a download whose job could not start comes to: a failed download of row `ref`, shown
// on the row and told to `ended` as DownloadSong would.
void FailUnstartedDownload(AppContext& context, const RowRef& ref, const DownloadEnded& ended = {});

} // namespace zevo
