// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/window_downloads.h"

#include <utility>

#include "qt_jobs/gui_thread.h"

namespace zevo {

WindowDownloads::WindowDownloads(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context)
{
}

void WindowDownloads::Start()
{
    Q_ASSERT(OnGuiThread());
    m_running.fetch_add(1);
    // The row is the one chosen now, whatever the selection is when the job runs.
    const RowRef ref = m_context.songs.SelectedRowRef();
    const auto ended = [this](const SongDownloadResult& result) { Ended(result); };
    if (!m_jobs.Start([this, ref, ended] { DownloadSong(m_context, ref, ended); }))
        FailUnstartedDownload(m_context, ref, ended);
}

void WindowDownloads::Ended(const SongDownloadResult& result)
{
    m_running.fetch_sub(1);
    // The jobs end before this object goes; what they post goes with it.
    PostToGuiThread(this, [this, result] { emit ended(result); });
}

} // namespace zevo
