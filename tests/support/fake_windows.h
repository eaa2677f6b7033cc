// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Recording popup menus and windows for tests: what the widgets would show is counted, with
// a set answer for the pointer's place. Safe to call from any thread.

#include <mutex>
#include <vector>

#include "player/window_services.h"

namespace zevo::test {

class FakeWindows : public WindowServices {
public:
    ScreenPoint MousePosition() override { return mousePosition; }
    // Menus and windows are only counted.
    void PopupMenu(ProgramMenu, ScreenPoint at) override
    {
        std::lock_guard lock(m_mutex);
        m_popupPoints.push_back(at);
    }
    bool LoadWindow(ProgramWindow) override
    {
        std::lock_guard lock(m_mutex);
        ++m_loads;
        return true;
    }

    int PopupCount() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_popupPoints.size());
    }
    std::vector<ScreenPoint> PopupPoints() const
    {
        std::lock_guard lock(m_mutex);
        return m_popupPoints;
    }
    int LoadWindowCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_loads;
    }

    // Set before use: where the pointer is.
    ScreenPoint mousePosition{};

private:
    mutable std::mutex m_mutex;
    std::vector<ScreenPoint> m_popupPoints;
    int m_loads = 0;
};

} // namespace zevo::test
