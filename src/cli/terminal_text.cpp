// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "text/codepage.h"

namespace zevo::cli {
namespace {

bool IsControl(UChar32 c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

int CharacterWidth(UChar32 c)
{
    if (IsControl(c))
        return 0;
    const int category = u_charType(c);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR)
        return 0;
    const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

// Calls visit(character, its bytes) for each character; bytes that are not UTF-8 come as
// U+FFFD.
template <typename Visit> void ForEachCharacter(std::string_view utf8, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            if (!visit(0xfffd, std::string_view("\xef\xbf\xbd")))
                return;
            continue;
        }
        if (!visit(c, utf8.substr(static_cast<size_t>(start), static_cast<size_t>(at - start))))
            return;
    }
}

// Calls visit(shown bytes, columns) for each character as a terminal is shown it: itself,
// or the visible escape of a control character.
template <typename Visit> void ForEachShownCharacter(std::string_view utf8, Visit visit)
{
    ForEachCharacter(utf8, [&visit](UChar32 c, std::string_view bytes) {
        if (!IsControl(c))
            return visit(bytes, CharacterWidth(c));
        char escape[8];
        const int length = std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02x" : "\\u%04x",
                                         static_cast<unsigned>(c));
        return visit(std::string_view(escape, static_cast<size_t>(length)), length);
    });
}

// ShownWithin; `continues` says the text goes on past `utf8`, so it is cut in any case.
std::string ShownCut(std::string_view utf8, int columns, bool continues)
{
    static constexpr std::string_view kEllipsis = "…";
    columns = std::max(columns, 1);
    std::string shown;
    int used = 0;
    size_t roomForEllipsis = 0; // bytes of the longest start that leaves a column free
    bool cut = continues;
    ForEachShownCharacter(utf8, [&](std::string_view bytes, int width) {
        if (used + width > columns) {
            cut = true;
            return false;
        }
        shown += bytes;
        used += width;
        if (used < columns)
            roomForEllipsis = shown.size();
        return true;
    });
    if (cut) {
        shown.resize(roomForEllipsis);
        shown += kEllipsis;
    }
    return shown;
}

} // namespace

std::string TerminalSafe(std::string_view utf8)
{
    std::string safe;
    safe.reserve(utf8.size());
    ForEachShownCharacter(utf8, [&safe](std::string_view bytes, int) {
        safe += bytes;
        return true;
    });
    return safe;
}

std::string PipeSafePath(std::string_view path)
{
    std::string safe;
    safe.reserve(path.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
    const auto length = static_cast<int32_t>(path.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        const std::string_view character =
            path.substr(static_cast<size_t>(start), static_cast<size_t>(at - start));
        safe += c >= 0 && IsControl(c) ? TerminalSafe(character) : std::string(character);
    }
    return safe;
}

std::string ShownWithin(std::string_view utf8, int columns)
{
    return ShownCut(utf8, columns, false);
}

std::string ShownTextWithin(const Text& gbk, int columns)
{
    // A GBK character of one or two bytes takes at least one column, so a start of twice the
    // columns (and one more character) already does not fit: the rest needs no converting.
    const size_t enough = static_cast<size_t>(std::max(columns, 1)) * 2 + 2;
    if (gbk.size() <= enough)
        return ShownCut(GbkToUtf8(gbk), columns, false);
    return ShownCut(GbkToUtf8(gbk.substr(0, enough)), columns, true);
}

std::string ShownMessage(const Text& gbk)
{
    return ShownTextWithin(gbk, kMessageColumns);
}

std::string ShownText(const Text& gbk)
{
    return TerminalSafe(GbkToUtf8(gbk));
}

int DisplayWidth(std::string_view utf8)
{
    int columns = 0;
    ForEachCharacter(utf8, [&columns](UChar32 c, std::string_view) {
        columns += CharacterWidth(c);
        return true;
    });
    return columns;
}

std::string FitToWidth(std::string_view utf8, int columns)
{
    std::string fitted;
    int used = 0;
    ForEachCharacter(utf8, [&](UChar32 c, std::string_view bytes) {
        const int width = CharacterWidth(c);
        if (used + width > columns)
            return false;
        used += width;
        fitted += bytes;
        return true;
    });
    return fitted;
}

std::string PadToWidth(std::string_view utf8, int columns)
{
    std::string padded(utf8);
    const int width = DisplayWidth(utf8);
    if (width < columns)
        padded.append(static_cast<size_t>(columns - width), ' ');
    return padded;
}

} // namespace zevo::cli
