// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/icu_converter.h"

#include "text/codepage.h"

namespace zevo {

ConverterPtr OpenConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    // On failure the function returns null, and ConverterPtr closes whatever ucnv_open gave.
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    status = U_ZERO_ERROR;
    // The status is cleared so that a warning left by ucnv_open does not stop this call. The
    // one-byte "?" replaces any character the encoding lacks.
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

UConverter* CachedConverter(int codePage)
{
    // Each thread opens these once, at its first call. Code pages 0 and 936 share the GBK
    // converter.
    thread_local ConverterPtr gbk = OpenConverter("windows-936");
    thread_local ConverterPtr utf8 = OpenConverter("UTF-8");
    UConverter* converter = nullptr;
    switch (codePage) {
    case kCodePageAnsi:
    case kCodePageGbk:
        converter = gbk.get();
        break;
    case kCodePageUtf8:
        converter = utf8.get();
        break;
    default:
        return nullptr;
    }
    // The reset drops state left by an earlier conversion on this thread, such as an unfinished
    // multi-byte sequence.
    if (converter)
        ucnv_reset(converter);
    return converter;
}

} // namespace zevo
