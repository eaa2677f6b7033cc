// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Source files are UTF-8; program texts are GBK. Gbk("…") turns a literal into a program
// text. Keep the result in a static where a routine uses it often.

#include <string_view>

#include "text/codepage.h"

namespace zevo {

inline Text Gbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8);
}

} // namespace zevo
