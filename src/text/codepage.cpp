// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/codepage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/icu_converter.h"

namespace zevo {
namespace {

// A null converter (an unknown code page) or empty input gives the empty text, and an ICU failure
// also gives the empty text rather than part of the result.
std::u16string DecodeWith(UConverter* converter, std::string_view bytes)
{
    std::u16string out;
    if (!converter || bytes.empty())
        return out;
    // A byte never yields more than one UTF-16 unit in these code pages; surrogate pairs
    // come from four UTF-8 bytes, so the byte count is always enough room.
    out.resize(bytes.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    // The one spare unit past the byte count leaves ICU room for the terminating zero it writes
    // when there is space; the resize below trims it off.
    const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

// Like DecodeWith, this gives the empty text for a null converter, for empty input or for an ICU
// failure.
std::string EncodeWith(UConverter* converter, std::u16string_view text)
{
    std::string out;
    if (!converter || text.empty())
        return out;
    // The capacity is the ICU macro's worst case for this many units at the converter's widest
    // character, so a single call always has enough room.
    const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(static_cast<int32_t>(text.size()),
                                                           ucnv_getMaxCharSize(converter));
    out.resize(static_cast<size_t>(capacity));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter, out.data(), capacity, text.data(),
                                           static_cast<int32_t>(text.size()), &status);
    // The not-terminated warning means the buffer was filled exactly with no trailing zero; the
    // text itself is complete and is kept.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

// Text of ASCII alone reads the same in GBK, UTF-8 and UTF-16; addresses, header lines and
// markers mostly are, and need no converter.
template <typename Unit> bool IsAscii(std::basic_string_view<Unit> text)
{
    // Empty text counts as ASCII. A signed char byte such as 0xB0 is -80, which becomes 0xFFFFFFB0
    // as uint32_t and so is not below 0x80.
    return std::all_of(text.begin(), text.end(),
                       [](Unit unit) { return static_cast<uint32_t>(unit) < 0x80; });
}

template <typename To, typename From> To CopyAscii(std::basic_string_view<From> text)
{
    // The copy goes unit by unit with a plain cast, which gives the right result only because
    // callers have checked IsAscii first.
    To out(text.size(), typename To::value_type());
    std::transform(text.begin(), text.end(), out.begin(),
                   [](From unit) { return static_cast<typename To::value_type>(unit); });
    return out;
}

} // namespace

std::u16string DecodeCodePage(std::string_view bytes, int codePage)
{
    // For a code page other than 0, 936 or 65001, CachedConverter gives null, so the result is
    // empty.
    return DecodeWith(CachedConverter(codePage), bytes);
}

std::string EncodeCodePage(std::u16string_view text, int codePage)
{
    return EncodeWith(CachedConverter(codePage), text);
}

std::u16string GbkToUtf16(std::string_view gbk)
{
    if (IsAscii(gbk))
        return CopyAscii<std::u16string>(gbk);
    return DecodeCodePage(gbk, kCodePageGbk);
}

Text Utf16ToGbk(std::u16string_view utf16)
{
    if (IsAscii(utf16))
        return CopyAscii<Text>(utf16);
    return EncodeCodePage(utf16, kCodePageGbk);
}

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    // ICU converts only to and from UTF-16, so non-ASCII GBK goes through UTF-16 on its way to
    // UTF-8.
    return EncodeCodePage(GbkToUtf16(gbk), kCodePageUtf8);
}

Text Utf8ToGbk(std::string_view utf8)
{
    // There is no ASCII shortcut here; every call makes both conversions.
    return EncodeCodePage(DecodeCodePage(utf8, kCodePageUtf8), kCodePageGbk);
}

bool FitsGbk(std::string_view utf8)
{
    // A character GBK lacks comes back as "?", and invalid UTF-8 comes back with substitutes, so
    // in either case the round trip differs and the result is false.
    return GbkToUtf8(Utf8ToGbk(utf8)) == utf8;
}

bool DecodeNamedCharset(std::string_view bytes, std::string_view charsetName, Text& out)
{
    out.clear();
    // The name is copied into a std::string because OpenConverter needs a zero-terminated name.
    const std::string name(charsetName);
    if (name.empty())
        return false;
    // A fresh converter is opened on each call instead of the cached ones, and it is closed when
    // `converter` leaves scope.
    ConverterPtr converter = OpenConverter(name.c_str());
    if (!converter)
        return false;
    // A decoding failure still returns true, with `out` empty.
    out = Utf16ToGbk(DecodeWith(converter.get(), bytes));
    return true;
}

} // namespace zevo
