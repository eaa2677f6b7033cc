#include "core/settings_switch.h"

#include "core/save_folder.h"
#include "text/ascii_case.h"

namespace zevo {

bool ReadSettingsSwitch(Runtime& runtime, const Text& section, const Text& key)
{
    const Text value = LowerAsciiLetters(runtime.IniRead(SettingsPath(runtime), section, key, "1"));
    return value != "0" && value != "false" && value != "no" && value != "off";
}

} // namespace zevo
