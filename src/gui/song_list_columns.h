#pragma once

// The eight columns of 超级列表框1: header titles and widths in pixels (0 = hidden).

#include <QString>

namespace zevo {

QString ColumnTitle(int column);
int ColumnWidth(int column);

} // namespace zevo
