// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Character stepping over GBK texts. A byte of 0x80 or more starts a two-byte character;
// scans move one character at a time, so a match never starts on a character's second byte
// (the second byte of 乗 is 0x5C, a backslash on its own).

#include <cstddef>
#include <string_view>

#include "text/ascii_case.h"
#include "text/gbk.h"
#include "text/text_types.h"

namespace zevo::gbk {

inline bool IsLeadByte(unsigned char byte)
{
    return byte >= 0x80;
}

// Length in bytes of the character at `pos`; a lead byte at the very end counts as one.
inline size_t CharLengthAt(std::string_view text, size_t pos)
{
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size())
        return 2;
    return 1;
}

inline unsigned char FoldAscii(unsigned char byte)
{
    return static_cast<unsigned char>(LowerAsciiChar(static_cast<char>(byte)));
}

// Whether the bytes of `text` from `pos` on begin with `marker`. With `ignoreCase`, ASCII
// letters compare without regard to case; the bytes of two-byte characters always compare
// exactly, even where a second byte happens to be a letter.
inline bool MatchesAt(std::string_view text, size_t pos, std::string_view marker, bool ignoreCase)
{
    if (marker.size() > text.size() - pos)
        return false;
    if (!ignoreCase)
        return text.compare(pos, marker.size(), marker) == 0;
    size_t i = 0;
    while (i < marker.size()) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (IsLeadByte(byte)) {
            const size_t length = (i + 1 < marker.size()) ? 2 : 1;
            if (text.compare(pos + i, length, marker.substr(i, length)) != 0)
                return false;
            i += length;
            continue;
        }
        if (FoldAscii(byte) != FoldAscii(static_cast<unsigned char>(marker[i])))
            return false;
        ++i;
    }
    return true;
}

// ASCII letters lower-cased; both bytes of a GBK character kept as they are.
inline Text LowerAsciiLetters(std::string_view text)
{
    Text lower(text);
    for (size_t pos = 0; pos < lower.size(); pos += CharLengthAt(lower, pos))
        lower[pos] = LowerAsciiChar(lower[pos]);
    return lower;
}

// `text` rewritten one character at a time: at each character start, `replace(pos, out)`
// may append a replacement to `out` and return how many bytes of `text` it stands for;
// where it returns 0 the character is copied as it is.
template <typename Replace> Text RewriteChars(std::string_view text, Replace replace)
{
    Text out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        if (const size_t replaced = replace(pos, out)) {
            pos += replaced;
            continue;
        }
        const size_t length = CharLengthAt(text, pos);
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// Every occurrence of `find` (exact comparison, character starts only) replaced by `with`.
inline Text ReplaceAll(std::string_view text, std::string_view find, std::string_view with)
{
    if (find.empty())
        return Text(text);
    return RewriteChars(text, [&](size_t pos, Text& out) -> size_t {
        if (!MatchesAt(text, pos, find, false))
            return 0;
        out.append(with);
        return find.size();
    });
}

// The marker "#引号", which stands for one double quote in markers and patterns.
inline const Text& QuoteMarker()
{
    static const Text marker = Gbk("#引号");
    return marker;
}

// `text` with every "#引号" turned into a double quote, left to right.
inline Text ReplaceQuoteMarkers(std::string_view text)
{
    return ReplaceAll(text, QuoteMarker(), "\"");
}

} // namespace zevo::gbk
