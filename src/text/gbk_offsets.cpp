#include "text/gbk_offsets.h"

#include <memory>

#include <unicode/ucnv.h>

namespace zevo {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

} // namespace

std::vector<uint32_t> MapUnitsToGbkBytes(std::string_view gbk)
{
    std::vector<uint32_t> map;
    if (gbk.size() >= UINT32_MAX)
        return map;
    UErrorCode status = U_ZERO_ERROR;
    // The same converter and default callbacks as the codec module, so the units line up.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-936", &status));
    if (U_FAILURE(status))
        return map;
    // No byte yields more than one unit in GBK.
    std::u16string units(gbk.size() + 1, u'\0');
    std::vector<int32_t> offsets(units.size(), 0);
    UChar* target = units.data();
    const char* source = gbk.data();
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source,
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
