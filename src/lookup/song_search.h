// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SearchSongs in its steps, so that a window can send the request off its GUI thread and
// fill the list when the answer is back: read the keyword and build the request address
// (GUI thread), fetch the answer (any thread, nothing of the context), fill the list (GUI
// thread). SearchSongs joins them on one thread for zevo-cli and the tests.

#include <optional>

#include "core/app_context.h"

namespace zevo {

// What a search came to, for the front end that started it; the routine has already shown
// its message.
enum class SearchOutcome {
    NoKeyword, // 编辑框_搜索 was empty: nothing sent, the list untouched
    ServiceFailed, // no usable answer from the service and no song in it: list empty
    NothingFound, // the answer held no song: list empty
    PatternFailed, // the song pattern could not be set up: list empty
    Found, // `songCount` songs listed
};

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NoKeyword;
    int songCount = 0;
};

// The search answer as the service gave it, converted to GBK.
struct SearchAnswer {
    Text text;
    // The request failed (no connection, no answer in time, any failure the fetcher names)
    // or the service answered with a status other than 2xx.
    bool serviceFailed = false;
};

// The request address for the keyword in 编辑框_搜索; none, after asking for a keyword,
// when the box is empty. GUI thread.
std::optional<Text> SearchAddress(AppContext& context);
// Sends the one search request. Any thread.
SearchAnswer FetchSearchAnswer(const Text& address);
// Replaces the whole song list with the songs of a search answer (GBK). When it holds no
// song, says that the service failed (`serviceFailed`) or that nothing was found.
SearchResult FillSongList(AppContext& context, const Text& response, bool serviceFailed = false);
// The whole search on the calling thread: the keyword in 编辑框_搜索, the request, the list.
SearchResult SearchSongs(AppContext& context);

} // namespace zevo
