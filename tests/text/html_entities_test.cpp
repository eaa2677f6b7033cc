// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// HTML character references in names from the service, decoded to GBK.

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "text/html_entities.h"

namespace zevo {
namespace {

struct EntityCase {
    const char* what;
    Text written; // UTF-8 in the table, GBK when decoded
    Text decoded;
};

TEST(DecodeHtmlEntities, DecodesTheReferencesNamesCarry)
{
    const EntityCase cases[] = {
        {"nbsp is a plain space", "The&nbsp;Beatles", "The Beatles"},
        {"the five named ones", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"decimal", "&#39;&#65;&#20320;", "'A你"},
        {"hex, either x", "&#x41;&#X4F60;&#x4f60;", "A你你"},
        {"leading zeros", "&#0000000065;", "A"},
        {"decoded once: a decoded & starts no reference", "&amp;nbsp;", "&nbsp;"},
        {"character GBK lacks", "X&#xAC15;Y", "X?Y"},
        {"outside the basic plane, GBK lacks it", "&#x1F600;", "?"},
        {"zero", "a&#0;b", "a?b"},
        {"control characters", "a&#10;b&#13;c&#x7F;d&#x85;e", "a?b?c?d?e"},
        {"surrogate", "&#xD800;", "?"},
        {"beyond the last code point", "&#x110000;&#99999999999999999999;", "??"},
        {"unterminated", "Tom &amp Jerry &#65", "Tom &amp Jerry &#65"},
        {"unknown or malformed", "&copy;&#;&#x;&#12a;&#xZ1;&AMP;&;",
         "&copy;&#;&#x;&#12a;&#xZ1;&AMP;&;"},
        {"a plain ampersand stays", "R&B & Soul", "R&B & Soul"},
        {"too long to be a reference", "&" + std::string(40, 'a') + ";",
         "&" + std::string(40, 'a') + ";"},
        {"references among GBK characters", "周杰伦&amp;五月天", "周杰伦&五月天"},
        {"empty", "", ""},
    };
    for (const EntityCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeHtmlEntities(Gbk(c.written)), Gbk(c.decoded));
    }
}

TEST(DecodeHtmlEntities, StepsOverTwoByteCharactersWhole)
{
    // A lead byte whose second byte is "&" in no GBK character, but the scan must still never
    // look at a second byte: 0x81 0x26 is taken as one character and left alone.
    const Text text = Text("\x81&amp;", 6);
    EXPECT_EQ(DecodeHtmlEntities(text), text);
    // A lone lead byte at the end is kept.
    EXPECT_EQ(DecodeHtmlEntities("&lt;\x81"), "<\x81");
}

TEST(DecodeHtmlEntities, ManyAmpersandsWithoutSemicolonStayAsWritten)
{
    const Text text(200000, '&');
    EXPECT_EQ(DecodeHtmlEntities(text), text);
}

} // namespace
} // namespace zevo
