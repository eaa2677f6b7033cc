// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one codec module of the program: every conversion between program texts (GBK),
// UTF-16 and UTF-8 goes through here. Backed by ICU; converters are cached per thread.

#include <string>
#include <string_view>

#include "text/text_types.h"

namespace zevo {

// Code pages by number, as the program names them. 0 (the system's ANSI code page) is GBK here.
inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// Decodes bytes in a code page (0, 936 or 65001) to UTF-16. Invalid input is treated as
// ICU's default callbacks treat it (a substitution character). An unknown code page gives
// the empty text.
std::u16string DecodeCodePage(std::string_view bytes, int codePage);

// Encodes UTF-16 into a code page. A character the code page lacks becomes "?".
std::string EncodeCodePage(std::u16string_view text, int codePage);

// GBK <-> UTF-16 and UTF-8, the conversions at the program's edges.
std::u16string GbkToUtf16(std::string_view gbk);
Text Utf16ToGbk(std::u16string_view utf16);
std::string GbkToUtf8(std::string_view gbk);
Text Utf8ToGbk(std::string_view utf8);
// Whether the UTF-8 text reads back unchanged through GBK, so GBK can hold it.
bool FitsGbk(std::string_view utf8);

// Decodes bytes in the charset named (any name ICU knows, such as "utf-8" or "big5") and
// encodes the result as GBK. Returns false, leaving `out` empty, when the name is unknown.
bool DecodeNamedCharset(std::string_view bytes, std::string_view charsetName, Text& out);

} // namespace zevo
