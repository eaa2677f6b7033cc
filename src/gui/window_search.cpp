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
    // The user has moved on from the older search.
    m_jobs.CancelAll();
    SetWaiting(true);
    // The job holds nothing of the window: its answer comes back as a value.
    const bool started =
        m_jobs.Start<SearchAnswer>([url = *address] { return FetchSearchAnswer(url); },
                                   [this](const SearchAnswer& answer) { Finish(answer); });
    // Without a thread for the request no answer comes: a failed request.
    if (!started)
        Finish(SearchAnswer{{}, true});
}

void WindowSearch::Cancel()
{
    m_jobs.CancelAll();
    SetWaiting(false);
}

void WindowSearch::Finish(const SearchAnswer& answer)
{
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
