// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/cookies.h"

#include <cstddef>
#include <utility>

#include "text/gbk_chars.h"
#include "text/text_helpers.h"

namespace zevo {

namespace {

const Text kCrLf = "\r\n";
const Text kItemSeparator = "; ";
const Text kDeletionMarker = "=deleted";
const Text kSetCookie = "Set-Cookie";
const Text kSetCookieColon = "Set-Cookie:";

// The space character starting at `pos`, if any: its length in bytes, else 0.
std::size_t SpaceLength(const Text& text, std::size_t pos)
{
    // Callers pass a pos below text.size(). Besides the ASCII space, the byte pair 0xA1 0xA1
    // counts as one two-byte space, and the size check keeps a lone 0xA1 at the end from reading
    // past the text.
    if (text[pos] == ' ')
        return 1;
    if (pos + 1 < text.size() && static_cast<unsigned char>(text[pos]) == 0xA1
        && static_cast<unsigned char>(text[pos + 1]) == 0xA1)
        return 2;
    return 0;
}

// Calls `take(pos, length)` for every character of `text` that is no space, in order.
template <typename Take> void ForEachNonSpace(const Text& text, Take take)
{
    // Stepping by whole characters means the pair test only sees character starts, so a character
    // whose trail byte is 0xA1, followed by a 0xA1 lead byte, is not taken for a space.
    for (std::size_t pos = 0; pos < text.size();) {
        if (const std::size_t space = SpaceLength(text, pos)) {
            pos += space;
            continue;
        }
        const std::size_t length = gbk::CharLengthAt(text, pos);
        take(pos, length);
        pos += length;
    }
}

bool IsDeletionMarker(const Text& item)
{
    // The size check comes first so the offset cannot wrap; any item ending in "=deleted" counts,
    // e.g. "sid=deleted".
    return item.size() >= kDeletionMarker.size()
           && item.compare(item.size() - kDeletionMarker.size(), kDeletionMarker.size(),
                           kDeletionMarker)
                  == 0;
}

// Replaces every occurrence of `find` (ASCII letters compared without case) by `with`.
Text ReplaceIgnoringCase(const Text& text, const Text& find, const Text& with)
{
    return ReplaceMany(text, std::nullopt, std::nullopt, false, ReplacePair{find, with});
}

// Drops the trailing "; " that the item loops leave behind.
void DropTrailingItemSeparator(Text& text)
{
    // Texts under three bytes become empty, so a lone "; " left by one empty piece vanishes; "a=1;
    // " becomes "a=1".
    text.resize(text.size() < 3 ? 0 : text.size() - 2);
}

} // namespace

Text RemoveSpaces(const Text& text)
{
    Text result;
    result.reserve(text.size());
    ForEachNonSpace(text,
                    [&](std::size_t pos, std::size_t length) { result.append(text, pos, length); });
    return result;
}

Text TrimSpaces(const Text& text)
{
    // first stays at text.size() until a non-space character is seen, and end follows the last
    // one: for "  ab " first is 2 and end 4, giving "ab"; an all-space text gives an empty one.
    std::size_t first = text.size();
    std::size_t end = 0;
    ForEachNonSpace(text, [&](std::size_t pos, std::size_t length) {
        if (first == text.size())
            first = pos;
        end = pos + length;
    });
    return first < end ? text.substr(first, end - first) : Text();
}

TextList SplitText(const Text& text, const Text& separator)
{
    TextList items;
    if (text.empty())
        return items;
    if (separator.empty())
        return {text};
    std::size_t start = 0;
    std::size_t pos = 0;
    // A separator counts only at a character start. A trailing separator adds no empty item, but
    // doubled ones do: "a;;b;" gives "a", "", "b".
    while (pos < text.size()) {
        if (text.compare(pos, separator.size(), separator) == 0) {
            items.push_back(text.substr(start, pos - start));
            pos += separator.size();
            start = pos;
        } else {
            pos += gbk::CharLengthAt(text, pos);
        }
    }
    if (start < text.size())
        items.push_back(text.substr(start));
    return items;
}

Text CookieName(const Text& item)
{
    const int equals = FindText(item, "=");
    // FindText is 1-based, so equals - 1 is the byte count of the name: "a=1" gives "a". An item
    // without "=" is a name as a whole.
    return TrimSpaces(equals == -1 ? item : item.substr(0, static_cast<std::size_t>(equals - 1)));
}

bool HasCookieName(const TextList& list, const Text& name)
{
    for (const Text& item : list) {
        if (CookieName(item) == name)
            return true;
    }
    return false;
}

int FindListItem(const TextList& list, const Text& text)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

Text RemoveDuplicateItems(const Text& text, const Text& separator)
{
    TextList taken;
    // Keeps the first of byte-identical items, in their order; items are compared whole, not by
    // name.
    for (Text& item : SplitText(text, separator)) {
        if (FindListItem(taken, item) == -1)
            taken.push_back(std::move(item));
    }
    Text joined;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += taken[i];
    }
    return joined;
}

Text MergeCookies(Text& jar, Text& fresh)
{
    jar = RemoveSpaces(jar);
    fresh = RemoveSpaces(fresh);

    // Spaces are already gone, so items split on ";" alone. Fresh items come first, so a name in
    // both keeps its fresh value.
    TextList working = SplitText(fresh, ";");
    for (const Text& old : SplitText(jar, ";")) {
        // Checked against the growing list: only the first old item of a name gets in.
        if (!HasCookieName(working, CookieName(old)))
            working.push_back(old);
    }

    Text merged;
    for (const Text& item : working) {
        // Deletion markers are dropped after the merge, so a fresh "sid=deleted" also hides the
        // old sid: jar "sid=1; a=2" with fresh "sid=deleted" becomes "a=2".
        if (IsDeletionMarker(item))
            continue;
        merged += item;
        merged += kItemSeparator;
    }
    DropTrailingItemSeparator(merged);

    // Removes only items repeated byte for byte; two fresh items with one name and different
    // values both stay.
    jar = RemoveDuplicateItems(merged, kItemSeparator);
    return jar;
}

Text CollectResponseCookies(Text& headerText)
{
    // Every spelling, such as "set-cookie", becomes "Set-Cookie", since the case-sensitive
    // searches below look for that exact spelling.
    headerText = ReplaceIgnoringCase(headerText, kSetCookie, kSetCookie);

    Text cookies;
    for (const Text& line : SplitText(headerText, kCrLf)) {
        if (!ContainsText(line, kSetCookie))
            continue;
        // With a ";" only the name=value before the attributes is kept: "Set-Cookie: sid=1;
        // Path=/" gives " sid=1", trimmed to "sid=1".
        const Text piece = ContainsText(line, ";") ? ExtractBetween(line, kSetCookieColon, ";")
                                                   : ReplaceIgnoringCase(line, kSetCookieColon, {});
        cookies += TrimSpaces(piece);
        cookies += kItemSeparator;
    }
    DropTrailingItemSeparator(cookies);
    return cookies;
}

} // namespace zevo
