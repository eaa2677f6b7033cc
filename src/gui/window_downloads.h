// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's "下载歌曲": each download runs DownloadSong on a worker of its own. What it
// ended with goes to its row, to whoever listens (the notifier of ended downloads) and to the
// count of running downloads that the question before MainWindow closes names, all before its
// message box, if any, holds up the worker: a download counts from the menu choice until it
// has ended, never while only a box of it is open.

#include <QObject>

#include <atomic>
#include <memory>

#include "files/song_download.h"

namespace zevo {

class WindowDownloads : public QObject {
    Q_OBJECT

public:
    explicit WindowDownloads(AppContext& context, QObject* parent = nullptr);

    // Menu "下载歌曲": starts the selected row's download and returns at once. GUI thread.
    void Start();
    // Downloads started and not ended yet. Any thread.
    int Running() const { return m_running->load(); }

signals:
    // A download ended, with what it came to. On the GUI thread.
    void ended(zevo::SongDownloadResult result);

private:
    AppContext& m_context;
    // Shared with the workers, which may outlive this object.
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
};

} // namespace zevo
