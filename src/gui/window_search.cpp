// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/window_search.h"

#include <QWidget>

#include <utility>

#include "qt_jobs/gui_thread.h"

namespace zevo {

WindowSearch::WindowSearch(AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window)
{
}

void WindowSearch::Start()
{
    Q_ASSERT(OnGuiThread());
    const std::optional<Text> address = SearchAddress(m_context);
    if (!address) {
        emit finished(SearchResult{});
        return;
    }
    const unsigned search = ++m_latest;
    SetWaiting(true);
    // The worker holds no part of the window: the pointer is only read back on the GUI
    // thread, where a window that has gone reads as null.
    QPointer<WindowSearch> self(this);
    m_context.system.StartThread([self, search, url = *address] {
        SearchAnswer answer = FetchSearchAnswer(url);
        PostToGuiThread([self, search, answer = std::move(answer)] {
            if (self)
                self->Finish(search, answer);
        });
    });
}

void WindowSearch::Finish(unsigned search, const SearchAnswer& answer)
{
    if (search != m_latest)
        return;
    SetWaiting(false);
    emit finished(FillSongList(m_context, answer.text, answer.serviceFailed));
}

void WindowSearch::SetWaiting(bool waiting)
{
    m_waiting = waiting;
    if (!m_window)
        return;
    if (waiting)
        m_window->setCursor(Qt::BusyCursor);
    else
        m_window->unsetCursor();
}

} // namespace zevo
