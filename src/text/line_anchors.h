// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine's multiline mode knows one line end, the line feed. Texts from Windows pages also
// end lines with a carriage return, and the line anchors are expected to match there too.

#include <string>
#include <string_view>

namespace zevo {

// `pattern` with each "^" also matching after a carriage return and each "$" also before one.
// Escapes, character classes, quoted sequences and comments are copied unchanged.
std::u16string AnchorLinesAtCarriageReturns(std::u16string_view pattern);

} // namespace zevo
