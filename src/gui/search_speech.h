// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A search as a screen reader user hears it: "正在搜索..." once it has waited a moment
// (a quick answer needs no word of waiting), then "找到 N 首歌曲". A search that finds
// nothing or fails says so in its message box, which is spoken as it is.

#include <QObject>
#include <QTimer>

#include "lookup/song_search.h"

namespace zevo {

class Announcer;
class WindowSearch;

class SearchSpeech : public QObject {
    Q_OBJECT

public:
    static constexpr int kMomentMs = 1000;

    SearchSpeech(WindowSearch* search, Announcer* announcer);

    // Right after WindowSearch::Start.
    void Started();

private:
    void SayWaiting();
    void SayResult(const SearchResult& result);

    WindowSearch* m_search;
    Announcer* m_announcer;
    QTimer m_moment;
};

} // namespace zevo
