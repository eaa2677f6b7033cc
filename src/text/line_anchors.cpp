// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/line_anchors.h"

namespace zevo {
namespace {

// Index just past the character class that opens at `open` (a "[").
size_t SkipClass(std::u16string_view pattern, size_t open)
{
    // The negation and a leading "]" are skipped first: in "[]a]" the scan steps past the first
    // "]" to index 2, stops at the "]" at index 3 and returns 4.
    size_t i = open + 1;
    if (i < pattern.size() && pattern[i] == u'^')
        ++i;
    if (i < pattern.size() && pattern[i] == u']') // a "]" first is a literal
        ++i;
    while (i < pattern.size() && pattern[i] != u']') {
        if (pattern[i] == u'\\') {
            // The escaped unit is skipped together with its backslash, so "\]" does not close the
            // class.
            i += 2;
        } else if (pattern[i] == u'[' && i + 1 < pattern.size() && pattern[i + 1] == u':') {
            // A POSIX class such as "[:alpha:]" is skipped whole so its "]" does not end the outer
            // class; without a ":]" the scan steps on by one.
            const size_t close = pattern.find(u":]", i + 2);
            i = close == std::u16string_view::npos ? i + 1 : close + 2;
        } else {
            ++i;
        }
    }
    // A class with no closing "]" takes the rest of the pattern.
    return i < pattern.size() ? i + 1 : pattern.size();
}

// Index just past the escape that starts at `backslash`; \Q runs to its \E.
size_t SkipEscape(std::u16string_view pattern, size_t backslash)
{
    if (backslash + 1 < pattern.size() && pattern[backslash + 1] == u'Q') {
        const size_t end = pattern.find(u"\\E", backslash + 2);
        // A \Q with no \E quotes everything up to the end.
        return end == std::u16string_view::npos ? pattern.size() : end + 2;
    }
    // A lone trailing backslash ends the pattern.
    return backslash + 2 < pattern.size() ? backslash + 2 : pattern.size();
}

} // namespace

std::u16string AnchorLinesAtCarriageReturns(std::u16string_view pattern)
{
    std::u16string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        size_t next = i + 1;
        // Escapes, classes and comments are copied as they are, so "\$" and the "^" in "[^a]" keep
        // their meaning.
        if (c == u'\\') {
            next = SkipEscape(pattern, i);
        } else if (c == u'[') {
            next = SkipClass(pattern, i);
        } else if (pattern.substr(i, 3) == u"(?#") {
            const size_t close = pattern.find(u')', i + 3);
            next = close == std::u16string_view::npos ? pattern.size() : close + 1;
        } else if (c == u'^') {
            // With this rewrite, "^a" becomes "(?:^|(?<=\r))a", which matches at a line start as
            // the engine sees it or just after a carriage return.
            out += u"(?:^|(?<=\\r))";
            i = next;
            continue;
        } else if (c == u'$') {
            // The lookahead consumes nothing, so "a$" still matches only "a" in "a\r\n".
            out += u"(?=\\r|$)";
            i = next;
            continue;
        }
        out.append(pattern.substr(i, next - i));
        i = next;
    }
    return out;
}

} // namespace zevo
