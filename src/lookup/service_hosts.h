#pragma once

#include "core/app_context.h"

namespace zevo {

// The service hosts from section "hosts" (keys "player" and "convert") of the settings file,
// each falling back to its default. The program never writes that section.
ServiceHosts LoadServiceHosts(SystemServices& system);

} // namespace zevo
