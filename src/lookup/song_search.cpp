// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lookup/song_search.h"

#include "text/gbk.h"
#include "text/text_helpers.h"
#include "web/fetch_page.h"

namespace zevo {
namespace {

constexpr const char* kSearchPath = "/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=";

// A status text such as "200 OK": a 2xx status. A proxy's 502 or a 404 page is no answer
// of the search service, though its body is still read for songs.
bool IsSuccessStatus(const Text& statusText)
{
    return statusText.size() >= 3 && statusText[0] == '2' && statusText[1] >= '0'
           && statusText[1] <= '9' && statusText[2] >= '0' && statusText[2] <= '9'
           && (statusText.size() == 3 || statusText[3] == ' ');
}

} // namespace

std::optional<Text> SearchAddress(AppContext& context)
{
    static const Text askForKeyword = Gbk("你要听什么歌尽管跟我说=^_^= ");

    const std::string keyword = context.searchKeyword();
    if (keyword.empty()) {
        context.messages.MessageBox(askForKeyword, MessageIcon::Information);
        return std::nullopt;
    }
    // Every byte of the keyword's UTF-8 form is escaped, letters and digits included. The
    // keyword is UTF-8 already: a detour through GBK would turn what GBK lacks into "?".
    return "http://" + context.hosts.player + kSearchPath + UrlEncode(keyword, false, false);
}

SearchAnswer FetchSearchAnswer(const Text& address)
{
    // The answer is UTF-8 without a charset declaration, so the page comes back unconverted.
    Text statusText;
    const Text page = FetchPage(address, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {},
                                {}, {}, 0, nullptr, &statusText);
    SearchAnswer answer;
    answer.text = Utf8ToAnsi(page);
    answer.serviceFailed = IsFetchFailureText(statusText) || !IsSuccessStatus(statusText);
    return answer;
}

SearchResult SearchSongs(AppContext& context)
{
    const std::optional<Text> address = SearchAddress(context);
    if (!address)
        return {};
    const SearchAnswer answer = FetchSearchAnswer(*address);
    return FillSongList(context, answer.text, answer.serviceFailed);
}

} // namespace zevo
