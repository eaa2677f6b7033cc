#pragma once

#include "core/app_context.h"

namespace zevo {

// Searches the keyword in 编辑框_搜索 and fills the song list. GUI thread.
void SearchSongs(AppContext& context);
// Replaces the whole song list with the songs of a search answer (GBK).
void FillSongList(AppContext& context, const Text& response);

} // namespace zevo
