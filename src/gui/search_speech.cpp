// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/search_speech.h"

#include "gui/window_search.h"
#include "player/announcer.h"

namespace zevo {

// Parented to the search window, so it goes when that window goes; each finished result stops any
// pending word of waiting before the count is spoken.
SearchSpeech::SearchSpeech(WindowSearch* search, Announcer* announcer)
    : QObject(search), m_search(search), m_announcer(announcer)
{
    // Single shot: each Started gives at most one "正在搜索...", a moment later.
    m_moment.setSingleShot(true);
    m_moment.setInterval(kMomentMs);
    connect(&m_moment, &QTimer::timeout, this, &SearchSpeech::SayWaiting);
    connect(search, &WindowSearch::finished, this, &SearchSpeech::SayResult);
}

void SearchSpeech::Started()
{
    // A search no longer waiting here starts no timer.
    if (m_search->Waiting())
        m_moment.start();
}

void SearchSpeech::SayWaiting()
{
    // Checked again because the search may have stopped waiting during the moment.
    if (m_search->Waiting())
        m_announcer->Say(QStringLiteral("正在搜索..."));
}

void SearchSpeech::SayResult(const SearchResult& result)
{
    // Stopped first, so a quick answer is never followed by the waiting phrase.
    m_moment.stop();
    if (result.outcome == SearchOutcome::Found)
        m_announcer->Say(QStringLiteral("找到 %1 首歌曲").arg(result.songCount));
}

} // namespace zevo
