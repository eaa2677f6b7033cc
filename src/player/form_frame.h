// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's forms give a window's outer size, frame included; Qt sizes the client area.
// Both windows convert with the frame of the platform the forms were drawn on: a 3-pixel
// border on each side and a 26-pixel title bar.

#include <QSize>

namespace zevo {

inline constexpr int kFormFrameWidth = 3 + 3;
inline constexpr int kFormFrameHeight = 26 + 3;

constexpr QSize ClientSizeOfForm(int outerWidth, int outerHeight)
{
    return QSize(outerWidth - kFormFrameWidth, outerHeight - kFormFrameHeight);
}

} // namespace zevo
