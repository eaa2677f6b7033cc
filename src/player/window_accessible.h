// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// zevo's own windows (MainWindow, PreviewWindow: plain widgets made windows) as a screen
// reader should meet them. Qt gives a widget without an accessible class of its own the
// role of a client area, which the desktop's accessibility bus calls a "filler"; a screen
// reader then may not announce the window when the focus moves into it. A top-level window
// of the kind Qt::Window without one is a window ("frame") here.

namespace zevo {

// Once per program, before the first window is shown; each window's constructor calls it.
void InstallWindowAccessibility();

} // namespace zevo
