#pragma once

// An on/off setting of zevo.ini that the program reads but never writes: on unless the
// user wrote 0, off, false or no (in any letter case).

#include "core/runtime.h"

namespace zevo {

bool ReadSettingsSwitch(Runtime& runtime, const Text& section, const Text& key);

} // namespace zevo
