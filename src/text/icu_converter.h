// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// ICU converters, opened and closed in one place for the text floor's own use.

#include <memory>

#include <unicode/ucnv.h>

namespace zevo {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter for the charset `name` (any name ICU knows), null when there is none. What
// an encoding lacks becomes "?", as the platform's default character.
ConverterPtr OpenConverter(const char* name);

// This thread's converter for a code page (0, 936 or 65001), reset for a new conversion;
// null for another code page. ICU converters are not thread-safe.
UConverter* CachedConverter(int codePage);

} // namespace zevo
