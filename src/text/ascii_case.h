// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Letter case of ASCII letters only, as protocols spell names and keywords. Bytes outside
// A-Z stay as they are, so GBK characters pass through untouched as long as the other side
// of a comparison is ASCII.

#include <string>
#include <string_view>

namespace zevo {

constexpr char LowerAsciiChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char UpperAsciiChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerAsciiLetters(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAsciiChar(c);
    return lower;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAsciiChar(text[i]) != LowerAsciiChar(prefix[i]))
            return false;
    }
    return true;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

} // namespace zevo
