// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The columns 超级列表框1 shows, in order: the store's columns 0 to 3 and its status column 5,
// with their header titles and widths in pixels. The rid and the two addresses (columns 4, 6
// and 7) are for the routines alone: the list's model leaves them out, so neither the view
// nor a screen reader ever meets them. The routines keep the store's column numbers.

#include <QString>

namespace zevo {

inline constexpr int kShownColumns = 5;

// The store's column shown as `shown`, or -1.
int StoreColumn(int shown);
// Where the store's `column` is shown, or -1 for a column the list does not show.
int ShownColumn(int column);
QString ColumnTitle(int shown);
int ColumnWidth(int shown);

} // namespace zevo
