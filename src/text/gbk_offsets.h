// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the UTF-16 units of a decoded GBK text came from, for reporting positions found in
// the decoded text as byte offsets in the original one.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zevo {

// For each UTF-16 unit that decoding `gbk` gives (as GbkToUtf16 decodes it), the 0-based byte
// offset of the character it came from, followed by one entry holding the byte length of
// `gbk`. Bytes that are not valid GBK map just as the decoder treats them.
std::vector<uint32_t> MapUnitsToGbkBytes(std::string_view gbk);

} // namespace zevo
