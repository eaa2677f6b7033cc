// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/html_entities.h"

#include <string_view>

#include "text/codepage.h"
#include "text/gbk_chars.h"

namespace zevo {
namespace {

struct NamedEntity {
    std::string_view name; // between "&" and ";"
    char character;
};

constexpr NamedEntity kNamedEntities[] = {
    {"nbsp", ' '}, {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
};

constexpr char32_t kLastCodePoint = 0x10FFFF;
// A reference is looked for this far after its "&" at most, so that a text full of "&"
// without ";" costs no more than a bounded look at each.
constexpr size_t kMaxBodyLength = 32;

bool IsUsableCodePoint(char32_t c)
{
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return !control && !surrogate && c <= kLastCodePoint;
}

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of a numeric reference's body ("#65", "#x41"), GBK-encoded; empty when the
// body is not a well-formed numeric reference.
Text DecodeNumeric(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#')
        return {};
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return {};
    char32_t value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c, hex);
        if (digit < 0)
            return {};
        // Once beyond the last code point the value stays there: no overflow.
        value = value > kLastCodePoint ? value : value * (hex ? 16 : 10) + char32_t(digit);
    }
    if (!IsUsableCodePoint(value))
        return "?";
    std::u16string utf16;
    if (value > 0xFFFF) {
        value -= 0x10000;
        utf16 += char16_t(0xD800 + (value >> 10));
        utf16 += char16_t(0xDC00 + (value & 0x3FF));
    } else {
        utf16 += char16_t(value);
    }
    return EncodeCodePage(utf16, kCodePageGbk);
}

// The replacement for the reference body between "&" and ";", or empty when it is none.
Text DecodeReference(std::string_view body)
{
    for (const NamedEntity& entity : kNamedEntities) {
        if (body == entity.name)
            return Text(1, entity.character);
    }
    return DecodeNumeric(body);
}

} // namespace

Text DecodeHtmlEntities(const Text& text)
{
    const std::string_view view(text);
    return gbk::RewriteChars(view, [&](size_t pos, Text& out) -> size_t {
        if (view[pos] != '&')
            return 0;
        const size_t semicolon = view.substr(pos + 1, kMaxBodyLength + 1).find(';');
        if (semicolon == std::string_view::npos)
            return 0;
        const Text decoded = DecodeReference(view.substr(pos + 1, semicolon));
        out += decoded;
        return decoded.empty() ? 0 : semicolon + 2;
    });
}

} // namespace zevo
