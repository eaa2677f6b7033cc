// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rewrite that lets the line anchors of multiline patterns match at carriage returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/line_anchors.h"

namespace zevo {
namespace {

TEST(LineAnchors, RewritesOnlyAnchorsOutsideEscapesClassesAndComments)
{
    // start lets ^ also match right after a carriage return through a lookbehind, and end lets $
    // also match right before one.
    const std::u16string start = u"(?:^|(?<=\\r))";
    const std::u16string end = u"(?=\\r|$)";
    struct Row {
        std::u16string pattern;
        std::u16string expected;
    };
    // Inside a bracket class a ] right after [ or [^, an escaped \], or a [:name:] class does not
    // close it, so anchors there stay literal; an unclosed \Q, an unclosed class or a trailing
    // backslash leaves the rest of the pattern untouched.
    const std::vector<Row> rows = {
        {u"", u""},
        {u"abc", u"abc"},
        {u"^a$", start + u"a" + end},
        {u"a|^b", u"a|" + start + u"b"},
        {u"\\^\\$", u"\\^\\$"},
        {u"[^a$]^", u"[^a$]" + start},
        {u"[]^$]$", u"[]^$]" + end},
        {u"[^]^]$", u"[^]^]" + end},
        {u"[[:alpha:]^]$", u"[[:alpha:]^]" + end},
        {u"[\\]^]$", u"[\\]^]" + end},
        {u"\\Q^$\\E^", u"\\Q^$\\E" + start},
        {u"\\Q^$", u"\\Q^$"},
        {u"(?#^$)$", u"(?#^$)" + end},
        {u"a\\", u"a\\"},
        {u"[abc", u"[abc"},
        {u"中^文$", u"中" + start + u"文" + end},
    };
    for (const Row& row : rows) {
        // Narrows each UTF-16 unit to one char just to name the failing row.
        SCOPED_TRACE(std::string(row.pattern.begin(), row.pattern.end()));
        EXPECT_EQ(AnchorLinesAtCarriageReturns(row.pattern), row.expected);
    }
}

} // namespace
} // namespace zevo
