#pragma once

// The page fetchers let pending window events of the calling thread be processed at fixed
// points. The application installs the pump at start; without one, pumping does nothing.

#include <functional>

namespace zevo {

void SetEventPump(std::function<void()> pump);
void PumpEvents();

} // namespace zevo
