// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The request header texts of both page fetchers, and how FetchPage's block reaches libcurl.
//
// No CR or LF reaches the wire except the line ends the fetchers write themselves: a
// caller's header line is cut at its first lone CR or LF (CR LF separates the caller's
// lines), and a cookie text, which makes up one line, at its first CR or LF of any kind.
// What follows such a break is dropped, never sent. Both page fetchers use these cuts.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_types.h"

namespace zevo {

// The agent FetchPage names when the caller's headers name none; the file reads send it too.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// The agent FetchPageInet names when the caller's headers name none.
inline constexpr std::string_view kInetUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// A line a fetcher adds by default, unless the lines already there contain its test text
// anywhere (not only at a line's start).
struct DefaultHeaderLine {
    std::string_view test;
    bool ignoreCase;
    Text line;
};

// `lines` (separated by CR LF, none after the last) with each of `defaults` whose test text
// they do not yet contain appended in turn, each tested against what was added before it.
Text AddMissingHeaderLines(Text lines, std::span<const DefaultHeaderLine> defaults);
// Appends `line` to `lines` behind a CR LF, or as the first line.
void AppendHeaderLine(Text& lines, const Text& line);

// The caller's `headers` (followed by CR LF when non-empty), then each default line whose
// test text the block does not yet contain anywhere: User-Agent, Accept, Accept-Encoding,
// Accept-Language (letter case ignored), "Content-Type:" (letter case counts),
// Cache-Control (ignored), and a Cookie line when `sendCookies` is given and non-empty.
// Every line ends with CR LF.
// The caller's lines and the cookie text go in cut at their line breaks (see above).
Text BuildRequestHeaderBlock(const Text& headers, const Text* sendCookies);

// `lines` joined by CR LF, each line cut at its first lone CR or LF.
Text CutLinesAtLoneBreaks(const Text& lines);
// `text` up to its first CR or LF.
Text CutAtLineBreak(const Text& text);
// `text` without the spaces and tabs at either end, as header names and values are read.
std::string_view TrimBlanks(std::string_view text);

// The lines libcurl is to send for `block`, in UTF-8, taken the way the platform stack takes
// a header block: line by line, each line added, or replacing in place an earlier line of the
// same name (letter case ignored); a line with an empty value removes that header. Lines
// that switch off libcurl's own Accept and Expect headers follow when the block has none.
// Empty when a line has no name.
std::optional<std::vector<std::string>> RequestHeaderLines(const Text& block);

} // namespace zevo
