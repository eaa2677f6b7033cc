// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's SearchSongs: the keyword is read and the list filled on the GUI thread, the
// request waits on a worker, so the window keeps answering whatever the service does. The
// newest search wins: an older answer that arrives later is dropped, never shown over the
// newer list. While a search waits, MainWindow shows a busy cursor.

#include <QObject>
#include <QPointer>

#include "lookup/song_search.h"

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

signals:
    // Each search that ends, with what it came to; an overtaken one never ends.
    void finished(zevo::SearchResult result);

private:
    void Finish(unsigned search, const SearchAnswer& answer);
    void SetWaiting(bool waiting);

    AppContext& m_context;
    QPointer<QWidget> m_window;
    // The number of the newest search; only its answer fills the list.
    unsigned m_latest = 0;
    bool m_waiting = false;
};

} // namespace zevo
