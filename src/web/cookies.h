// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Cookies kept as one plain text: name=value items joined by "; ". GBK texts; every search
// and split steps over two-byte characters whole. All operations are total.

#include <string_view>
#include <vector>

#include "text/text_types.h"

namespace zevo {

using TextList = std::vector<Text>;

// Merges `fresh` into `jar`; both arguments are rewritten (spaces removed), and the merged
// text is stored in `jar` and returned.
Text MergeCookies(Text& jar, Text& fresh);
// The cookies a response header block sets; respells every "Set-Cookie" in `headerText`.
Text CollectResponseCookies(Text& headerText);
Text CookieName(const Text& item);
bool HasCookieName(const TextList& list, const Text& name);
int FindListItem(const TextList& list, const Text& text);
Text RemoveDuplicateItems(const Text& text, const Text& separator);
TextList SplitText(const Text& text, const Text& separator);
Text RemoveSpaces(const Text& text);
Text TrimSpaces(const Text& text);

} // namespace zevo
