#include "core/settings_switch.h"

#include "core/ini_file.h"
#include "core/save_folder.h"
#include "text/ascii_case.h"

namespace zevo {

bool ReadSettingsSwitch(SystemServices& system, const Text& section, const Text& key)
{
    const Text value =
        LowerAsciiLetters(ReadIniValue(SettingsPath(system).Native(), section, key, "1"));
    return value != "0" && value != "false" && value != "no" && value != "off";
}

} // namespace zevo
