// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The signals that end a program in the middle of a download (a kill, Ctrl-C, a closed
// terminal) take its hidden partial files with it: each removes the files this process
// holds, then ends the process as the signal would have.

#include <initializer_list>

namespace zevo {

void RemovePartialFilesOnSignals(std::initializer_list<int> endingSignals);

} // namespace zevo
