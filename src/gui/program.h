// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program assembled: the system services, the window's desktop, SongList, SaveFolder, the context the routines share,
// and MainWindow with its handlers wired to the lookup and song file routines.

#include <atomic>
#include <functional>
#include <memory>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/main_window.h"
#include "gui/qt_desktop.h"
#include "gui/window_downloads.h"
#include "gui/window_search.h"
#include "os/job_threads.h"
#include "player/preview_window.h"

namespace zevo {

class SearchSpeech;

class Program {
public:
    // Builds MainWindow and loads SaveFolder into it; the window is not shown yet.
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows MainWindow centred; closing it quits the application's loop.
    void Show();
    // Cancels every job the window started (searches, resolutions, downloads, the preview's
    // picture) and waits until all have returned: each network wait ends within about a
    // second, each download's partial file goes with it. GUI thread.
    void EndJobs();

    MainWindow& Window() { return *m_window; }
    LocalSystem& System() { return m_system; }
    SongListStore& Songs() { return m_songs; }
    SaveFolder& Folder() { return m_saveFolder; }
    AppContext& Context() { return *m_context; }
    // PreviewWindow, owned by MainWindow; menu "试听歌曲" runs its PreviewSong.
    PreviewWindow& Preview() { return *m_preview; }
    // The search of 按钮_搜索 and Enter, owned by MainWindow.
    WindowSearch& Search() { return *m_search; }
    // The downloads of "下载歌曲", owned by MainWindow.
    WindowDownloads& Downloads() { return *m_downloads; }

private:
    MainWindowHandlers CreateHandlers();
    // Starts the media framework on a job of its own; `ready` then runs on the GUI thread.
    void PrepareMediaFramework(std::function<void()> ready);
    // With downloads running, asks whether to end them; true when MainWindow may close.
    bool MayClose();

    LocalSystem m_system;
    QtDesktop m_desktop;
    SongListStore m_songs;
    SaveFolder m_saveFolder{FindSettingsLocation(m_system)};
    // Mirror of 单选框1 for workers, which never touch the widgets.
    std::atomic<bool> m_standardQuality{true};
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    PreviewWindow* m_preview = nullptr;
    WindowSearch* m_search = nullptr;
    SearchSpeech* m_searchSpeech = nullptr;
    WindowDownloads* m_downloads = nullptr;
    // The resolutions of the clicks in the list; after the window, so they go first.
    JobThreads m_resolutions;
    JobThreads m_mediaPreparation;
};

// Shows MainWindow and runs the loop until MainWindow is closed or SIGTERM, SIGINT or
// SIGHUP comes; then ends every job (EndJobs) and returns the loop's exit code for main to
// return. After a signal the process ends by it instead, once the jobs have ended.
int RunProgram(Program& program);

} // namespace zevo
