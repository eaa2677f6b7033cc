// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The commands of zevo-cli over the program's own routines: SearchSongs and FillSongList,
// ResolveRowAddress and DownloadSongRow, on the song list store without a view, the system
// services, and message boxes as lines on stderr. `url` prints what the window would copy.

#include "cli/command_line.h"

namespace zevo::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs a search, get or url command; the exit status.
int RunCommand(const Options& options);

} // namespace zevo::cli
