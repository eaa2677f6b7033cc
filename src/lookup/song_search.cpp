#include "lookup/song_search.h"

#include "text/gbk.h"
#include "text/text_helpers.h"
#include "web/fetch_page.h"

namespace zevo {
namespace {

constexpr const char* kSearchPath = "/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=";

} // namespace

void SearchSongs(AppContext& context)
{
    static const Text askForKeyword = Gbk("你要听什么歌尽管跟我说=^_^= ");

    const std::string keyword = context.searchKeyword();
    if (keyword.empty()) {
        context.messages.MessageBox(askForKeyword, kIconInformation);
        return;
    }
    // Every byte of the keyword's UTF-8 form is escaped, letters and digits included. The
    // keyword is UTF-8 already: a detour through GBK would turn what GBK lacks into "?".
    const Text address =
        "http://" + context.hosts.player + kSearchPath + UrlEncode(keyword, false, false);
    // The answer is UTF-8 without a charset declaration, so the page comes back unconverted.
    // The search runs on the GUI thread: the window's events go on while the page loads.
    const Text page = FetchPage(address, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {},
                                {}, {}, 0, nullptr, nullptr, nullptr, context.pumpEvents);
    FillSongList(context, Utf8ToAnsi(page));
}

} // namespace zevo
