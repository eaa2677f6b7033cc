// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/window_downloads.h"

#include <QPointer>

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
    m_running->fetch_add(1);
    // The worker holds no part of the window: the pointer is only read back on the GUI
    // thread, where a window that has gone reads as null.
    QPointer<WindowDownloads> self(this);
    AppContext& context = m_context;
    m_context.system.StartThread([self, &context, running = m_running] {
        DownloadSong(context, [self, running](const SongDownloadResult& result) {
            running->fetch_sub(1);
            PostToGuiThread([self, result] {
                if (self)
                    emit self->ended(result);
            });
        });
    });
}

} // namespace zevo
