// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What only the widget floors ask of the desktop: the popup menus, the secondary windows and
// the pointer's place. The routines below the widgets never show either; they take the
// core's Desktop.

namespace zevo {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The program's popup menus and secondary windows, named for the services that show them.
enum class ProgramMenu { Song };
enum class ProgramWindow { Preview };

// GUI thread only.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    virtual ScreenPoint MousePosition() = 0;
    virtual void PopupMenu(ProgramMenu menu, ScreenPoint at) = 0;
    // Shows the window non-modal over its owner, or brings it to the front.
    virtual bool LoadWindow(ProgramWindow window) = 0;
};

} // namespace zevo
