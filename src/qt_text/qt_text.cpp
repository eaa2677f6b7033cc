// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "qt_text/qt_text.h"

#include "text/codepage.h"

namespace zevo {

// QString holds UTF-16, so the GBK bytes are first decoded to UTF-16 and then copied in by unit
// count.
QString ToQString(const Text& text)
{
    const std::u16string utf16 = GbkToUtf16(text);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

Text ToText(const QString& text)
{
    // The QString's units are read in place as char16_t, which has the same width, and its size
    // counts UTF-16 units.
    return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

} // namespace zevo
