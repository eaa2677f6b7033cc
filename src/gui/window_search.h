// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's SearchSongs: the keyword is read and the list filled on the GUI thread, the
// request waits on a job of its own, so the window keeps answering whatever the service does.
// The newest search wins: starting one cancels the older, whose connection closes within
// about a second and whose answer is never shown over the newer list. While a search waits,
// MainWindow shows a busy cursor.

#include <QObject>
#include <QPointer>

#include "lookup/song_search.h"
#include "qt_jobs/gui_jobs.h"

class QWidget;

namespace zevo {

class WindowSearch : public QObject {
    Q_OBJECT

public:
    WindowSearch(AppContext& context, QWidget* window);

    // 按钮_搜索 and Enter in 编辑框_搜索. GUI thread.
    void Start();
    // A search waits for its answer.
    bool Waiting() const { return m_waiting; }
    // Cancels the search that waits, if any. GUI thread.
    void Cancel();
    // Waits until every search job has returned. GUI thread.
    void Join() { m_jobs.JoinAll(); }

signals:
    // Each search that ends, with what it came to; an overtaken one never ends.
    void finished(zevo::SearchResult result);

private:
    void Finish(const SearchAnswer& answer);
    void SetWaiting(bool waiting);

    AppContext& m_context;
    QPointer<QWidget> m_window;
    bool m_waiting = false;
    // Last, so the jobs are cancelled and joined before the rest goes.
    GuiJobs m_jobs{this};
};

} // namespace zevo
