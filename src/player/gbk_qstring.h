#pragma once

// Program texts (GBK) at the player's edge to the toolkit.

#include <QString>

#include "text/codepage.h"

namespace zevo {

inline QString GbkToQString(const Text& text)
{
    const std::u16string utf16 = GbkToUtf16(text);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

} // namespace zevo
