#include "core/ini_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    zevo::ParseIniValue(content, "a", "a", "default");
    zevo::ParseIniValue(content, "hosts", "player", "");
    return 0;
}
