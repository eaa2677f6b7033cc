// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/text_helpers.h"

#include "text/ascii_case.h"
#include "text/codepage.h"
#include "text/gbk_chars.h"

namespace zevo {
namespace {

// The text up to its first zero byte, without copying it.
std::string_view TextView(const Text& text)
{
    return std::string_view(text.c_str());
}

bool IsKeptPlain(unsigned char byte)
{
    // "-", ".", digits and ASCII letters; "/" (0x2F) lies between them but is encoded.
    return byte == 0x2D || byte == 0x2E || (byte >= 0x30 && byte <= 0x39)
           || (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A);
}

bool IsKnownCodePage(int codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePageGbk || codePage == kCodePageUtf8;
}

// Whether `find` may occur in `text` at or after byte `from`: a match starts with its first
// byte, in either letter case when case is ignored. Most texts hold none of the characters a
// clean-up replaces, and this spares them the character-by-character pass.
bool MayOccur(const Text& text, size_t from, const Text& find, bool ignoreCase)
{
    const char first = find[0];
    const std::string_view rest(text.data() + from, text.size() - from);
    if (rest.find(first) != std::string_view::npos)
        return true;
    if (!ignoreCase)
        return false;
    const char lower = LowerAsciiChar(first);
    const char other = lower == first ? UpperAsciiChar(first) : lower;
    return other != first && rest.find(other) != std::string_view::npos;
}

// One find/replace pass over `text` from byte `start` - 1, at most `count` replacements;
// `text` is left as it is when nothing can be replaced.
void ReplacePass(Text& text, std::optional<int> count, int start, bool caseSensitive,
                 const ReplacePair& pair)
{
    const auto skipped = static_cast<size_t>(start - 1);
    if (text.empty() || pair.find.empty() || skipped >= text.size() || (count && *count <= 0))
        return;
    if (!MayOccur(text, skipped, pair.find, !caseSensitive))
        return;
    Text out;
    out.reserve(text.size());
    out.append(text, 0, skipped);
    int replaced = 0;
    size_t pos = skipped;
    while (pos < text.size()) {
        if (count && replaced >= *count)
            break;
        if (gbk::MatchesAt(text, pos, pair.find, !caseSensitive)) {
            out.append(pair.with);
            pos += pair.find.size();
            ++replaced;
            continue;
        }
        const size_t length = gbk::CharLengthAt(text, pos);
        out.append(text, pos, length);
        pos += length;
    }
    out.append(text, pos, Text::npos);
    text = std::move(out);
}

} // namespace

Text UrlEncode(const Text& text, bool keepPlain, bool viaUtf8)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    if (text.empty())
        return {};
    const Text bytes = viaUtf8 ? AnsiToUtf8(text) : Text(TextView(text));
    Text out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (keepPlain && IsKeptPlain(byte)) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0x0F]);
    }
    return out;
}

// Both are WideToCodePage over CodePageToWide; the UTF-16 stays in units here instead of
// being packed into bytes and unpacked again, which matters for whole search answers.
// No zero unit comes out of a text without zero bytes, so no zero byte goes back in.
Text AnsiToUtf8(const Text& text)
{
    return EncodeCodePage(DecodeCodePage(TextView(text), kCodePageGbk), kCodePageUtf8);
}

Text Utf8ToAnsi(const Text& text)
{
    return EncodeCodePage(DecodeCodePage(TextView(text), kCodePageUtf8), kCodePageGbk);
}

Bytes CodePageToWide(const Text& text, std::optional<int> codePage)
{
    const int page = codePage.value_or(kCodePageUtf8);
    if (!IsKnownCodePage(page))
        return {};
    const std::u16string units = DecodeCodePage(TextView(text), page);
    Bytes out;
    out.reserve((units.size() + 1) * 2);
    for (const char16_t unit : units) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    out.append(2, '\0');
    return out;
}

Text WideToCodePage(const Bytes& wide, std::optional<int> codePage)
{
    const int page = codePage.value_or(kCodePageAnsi);
    if (!IsKnownCodePage(page))
        return {};
    std::u16string units;
    units.reserve(wide.size() / 2);
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(wide[i])
                                                | (static_cast<unsigned char>(wide[i + 1]) << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    // A text ends at its first zero byte; no code page here encodes a non-zero unit as zero.
    return TextFromBytes(EncodeCodePage(units, page));
}

int FindText(std::string_view text, std::string_view marker, int from, bool ignoreCase)
{
    const size_t begin = from <= 1 ? 0 : static_cast<size_t>(from - 1);
    if (begin >= text.size())
        return -1;
    if (marker.empty())
        return 1;
    if (!ignoreCase) {
        // The byte search finds candidates; only one on a character start counts.
        size_t pos = begin;
        for (size_t found = text.find(marker, begin); found != std::string_view::npos;
             found = text.find(marker, pos)) {
            while (pos < found)
                pos += gbk::CharLengthAt(text, pos);
            if (pos == found)
                return static_cast<int>(pos + 1);
        }
        return -1;
    }
    for (size_t pos = begin; pos < text.size(); pos += gbk::CharLengthAt(text, pos)) {
        if (gbk::MatchesAt(text, pos, marker, ignoreCase))
            return static_cast<int>(pos + 1);
    }
    return -1;
}

bool ContainsText(std::string_view text, std::string_view marker, bool ignoreCase)
{
    return FindText(text, marker, 1, ignoreCase) != -1;
}

Text ExtractBetween(const Text& text, const Text& left, const Text& right, std::optional<int> start,
                    bool ignoreCase)
{
    const Text leftMarker = gbk::ReplaceQuoteMarkers(left);
    const Text rightMarker = gbk::ReplaceQuoteMarkers(right);
    int p = FindText(text, leftMarker, start.value_or(1), ignoreCase);
    if (p != -1)
        p += static_cast<int>(leftMarker.size());
    const int q = FindText(text, rightMarker, p, ignoreCase);
    if (p == -1 || q == -1 || q <= p)
        return {};
    return text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p));
}

Text ReplaceMany(const Text& text, std::optional<int> count, std::optional<int> start,
                 bool caseSensitive, const ReplacePair& pair1, const ReplacePair& pair2,
                 const ReplacePair& pair3, const ReplacePair& pair4, const ReplacePair& pair5)
{
    // A start below 1 (omitted, 0 or negative) means the beginning of the text.
    const int from = (start && *start > 1) ? *start : 1;
    Text result = text;
    for (const ReplacePair* pair : {&pair1, &pair2, &pair3, &pair4, &pair5})
        ReplacePass(result, count, from, caseSensitive, *pair);
    return result;
}

} // namespace zevo
