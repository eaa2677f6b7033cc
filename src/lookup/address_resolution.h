#pragma once

#include "core/app_context.h"

namespace zevo {

// Left click in the list: starts ResolveSongAddress on a new worker and returns at once.
void StartAddressResolution(AppContext& context);
// Fills the selected row's mp3, picture and aac addresses. Runs on a worker.
void ResolveSongAddress(AppContext& context);

} // namespace zevo
