// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The HTML character references the service writes into names ("The&nbsp;Beatles",
// "Simon&nbsp;&amp;&nbsp;Garfunkel"), turned back into the characters they stand for.

#include "text/text_types.h"

namespace zevo {

// Decodes, in one pass over the GBK text, "&nbsp;" (to a plain space), "&amp;", "&lt;",
// "&gt;", "&quot;", "&apos;" and numeric references "&#NNN;" and "&#xHH;" (letter case of
// the x ignored). A numeric reference becomes its character in GBK, "?" when GBK lacks it or
// when it names no usable character (zero, a control character, a surrogate, beyond
// U+10FFFF). Anything else stays as written: an unterminated reference, an unknown name, a
// reference longer than 32 characters. A decoded "&" never starts another reference.
Text DecodeHtmlEntities(const Text& text);

} // namespace zevo
