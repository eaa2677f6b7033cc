// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/gbk_offsets.h"

#include "text/codepage.h"
#include "text/icu_converter.h"

namespace zevo {

std::vector<uint32_t> MapUnitsToGbkBytes(std::string_view gbk)
{
    std::vector<uint32_t> map;
    if (gbk.size() >= UINT32_MAX)
        return map;
    // The codec module's own converter, so the units line up.
    UConverter* converter = CachedConverter(kCodePageGbk);
    if (!converter)
        return map;
    UErrorCode status = U_ZERO_ERROR;
    // No byte yields more than one unit in GBK.
    std::u16string units(gbk.size() + 1, u'\0');
    std::vector<int32_t> offsets(units.size(), 0);
    UChar* target = units.data();
    const char* source = gbk.data();
    ucnv_toUnicode(converter, &target, units.data() + units.size(), &source,
                   gbk.data() + gbk.size(), offsets.data(), true, &status);
    if (U_FAILURE(status))
        return map;
    const auto produced = static_cast<size_t>(target - units.data());
    map.reserve(produced + 1);
    for (size_t i = 0; i < produced; ++i)
        map.push_back(offsets[i] < 0 ? 0 : static_cast<uint32_t>(offsets[i]));
    map.push_back(static_cast<uint32_t>(gbk.size()));
    return map;
}

} // namespace zevo
