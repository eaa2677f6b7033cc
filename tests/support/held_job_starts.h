// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Holds every new job at its start, as a loaded machine would hold a thread at lowered
// priority, until the test lets them go: what the user does meanwhile happens before the
// job reads anything.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "os/job_threads.h"

namespace zevo::test {

class HeldJobStarts {
public:
    HeldJobStarts()
    {
        SetJobStartHookForTests([this] {
            std::unique_lock lock(m_mutex);
            ++m_held;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~HeldJobStarts()
    {
        Release();
        SetJobStartHookForTests({});
    }
    HeldJobStarts(const HeldJobStarts&) = delete;
    HeldJobStarts& operator=(const HeldJobStarts&) = delete;

    // Waits up to 10 s until `count` jobs wait at their start; false when they do not.
    bool WaitUntilHeld(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [this, count] { return m_held >= count; });
    }
    // Lets every held job and every later one go.
    void Release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_released = false;
};

} // namespace zevo::test
