// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The signals that end a program (a kill, Ctrl-C, a closed terminal) ask it to end: the first
// one is noted and wakes whoever watches EndingSignalFd(); the program then cancels its jobs,
// whose partial files go with them, and ends as the signal would have
// (EndAsTheSignalWould). A second one, should the program not get there, removes the hidden
// partial files this process holds at once and ends the process as the signal would.

#include <initializer_list>

namespace zevo {

void EndOnSignals(std::initializer_list<int> endingSignals);
// The first ending signal that came, 0 while none has. Any thread.
int EndingSignal();
// Readable once an ending signal came; -1 before EndOnSignals.
int EndingSignalFd();
// Once the program has wound down: when an ending signal came, ends the process by it, as
// it would have ended at once. Returns otherwise.
void EndAsTheSignalWould();

} // namespace zevo
