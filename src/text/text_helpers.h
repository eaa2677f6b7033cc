// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The small routines on GBK texts that the whole program shares: percent-encoding,
// GBK/UTF-8 conversion, text between markers and replacements in a row. Stateless and
// safe from any thread. An omitted optional argument is std::nullopt, which the routines
// tell apart from a given empty or zero value where that matters.

#include <optional>
#include <string>
#include <string_view>

#include "text/text_types.h"

namespace zevo {

// Percent-encodes every byte of `text` (or of its UTF-8 form when `viaUtf8`); with
// `keepPlain`, "-", ".", digits and ASCII letters stay as they are.
Text UrlEncode(const Text& text, bool keepPlain = false, bool viaUtf8 = false);

Text AnsiToUtf8(const Text& text);
Text Utf8ToAnsi(const Text& text);

// UTF-16LE bytes of `text` converted from `codePage` (default 65001), with the zero unit.
Bytes CodePageToWide(const Text& text, std::optional<int> codePage = std::nullopt);
// Text in `codePage` (default 0, GBK here) of UTF-16LE bytes, up to the first zero unit.
Text WideToCodePage(const Bytes& wide, std::optional<int> codePage = std::nullopt);

// 1-based position of `marker` in `text` at or after `from`, stepping over GBK characters
// whole; -1 when not found.
int FindText(std::string_view text, std::string_view marker, int from = 1, bool ignoreCase = false);
// Whether `marker` stands anywhere in `text`, as FindText finds it.
bool ContainsText(std::string_view text, std::string_view marker, bool ignoreCase = false);

// The text between the first `left` and the following `right`; "#引号" in the markers
// stands for a double quote.
Text ExtractBetween(const Text& text, const Text& left, const Text& right,
                    std::optional<int> start = std::nullopt, bool ignoreCase = false);

// One find/replace pair of ReplaceMany; an omitted pair is an empty one.
struct ReplacePair {
    Text find;
    Text with;
};

// `text` after up to five replacement passes, each on the result of the one before.
Text ReplaceMany(const Text& text, std::optional<int> count, std::optional<int> start,
                 bool caseSensitive, const ReplacePair& pair1, const ReplacePair& pair2 = {},
                 const ReplacePair& pair3 = {}, const ReplacePair& pair4 = {},
                 const ReplacePair& pair5 = {});

} // namespace zevo
