// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where zevo's own icon comes from: the zevo.png beside the program (a portable folder, a
// build tree, where no icon theme knows zevo), else the icon theme (an installed program).

#include <QIcon>

#include "os/file_path.h"

namespace zevo {

// The name the icon theme and the desktop entry know zevo by.
inline constexpr char kProgramIconName[] = "zevo";

// The regular file zevo.png in `programDirectory`, or an empty path where there is none.
FilePath ProgramIconFile(const FilePath& programDirectory);
// The windows' icon: that file, else the icon theme's "zevo".
QIcon ProgramIcon(const FilePath& programDirectory);

} // namespace zevo
