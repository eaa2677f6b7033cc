// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's "下载歌曲": each download runs DownloadSong on a job of its own, for the row
// selected at the menu choice; this object owns the jobs, and cancels and joins them when
// the program ends. What it
// ended with goes to its row, to whoever listens (the notifier of ended downloads) and to the
// count of running downloads that the question before MainWindow closes names, all before its
// message box, if any, holds up the worker: a download counts from the menu choice until it
// has ended, never while only a box of it is open.

#include <QObject>

#include <atomic>
#include <memory>

#include "files/song_download.h"
#include "os/job_threads.h"

namespace zevo {

class WindowDownloads : public QObject {
    Q_OBJECT

public:
    explicit WindowDownloads(AppContext& context, QObject* parent = nullptr);

    // Menu "下载歌曲": starts the selected row's download and returns at once. GUI thread.
    void Start();
    // Downloads started and not ended yet. Any thread.
    int Running() const { return m_running.load(); }
    // Cancels every download: each ends within about a second, its partial file removed.
    void Cancel() { m_jobs.CancelAll(); }
    // Waits until every download job has returned. GUI thread.
    void Join() { m_jobs.JoinAll(); }

signals:
    // A download ended, with what it came to. On the GUI thread.
    void ended(zevo::SongDownloadResult result);

private:
    // Hands a download's end to the GUI thread. Any thread.
    void Ended(const SongDownloadResult& result);

    AppContext& m_context;
    std::atomic<int> m_running{0};
    // Last, so the jobs are cancelled and joined before the rest goes.
    JobThreads m_jobs;
};

} // namespace zevo
