/*
 * One process-wide pump guarded by a mutex: SetEventPump replaces it, and PumpEvents runs it when
 * one is set.
 */
#include "web/event_pump.h"

#include <mutex>

namespace zevo {
namespace {

std::mutex& PumpMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& Pump()
{
    static std::function<void()> pump;
    return pump;
}

} // namespace

void SetEventPump(std::function<void()> pump)
{
    std::lock_guard lock(PumpMutex());
    Pump() = std::move(pump);
}

void PumpEvents()
{
    std::function<void()> pump;
    {
        std::lock_guard lock(PumpMutex());
        // The copy runs after the lock is released, so the pump may itself call SetEventPump
        // without deadlocking.
        pump = Pump();
    }
    if (pump)
        pump();
}

} // namespace zevo
