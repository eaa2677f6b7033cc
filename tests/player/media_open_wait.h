// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Opening a media player and waiting for its answer, for tests and benchmarks that go step
// by step: the events run meanwhile, as the window's own loop would run them.

#include "player/media_player.h"
#include "support/event_wait.h"

namespace zevo::test {

// Opens `address` and runs events until the player tells how the open went: true when it
// opened; false when it failed, or told nothing within `timeoutMs`.
inline bool OpenAndWait(MediaPlayer& player, const Text& address, int timeoutMs = 60000)
{
    enum { Waiting, Opened, Failed } outcome = Waiting;
    player.MediaOpen(address, [&outcome](bool opened) { outcome = opened ? Opened : Failed; });
    RunEventsUntil([&outcome] { return outcome != Waiting; }, timeoutMs);
    return outcome == Opened;
}

} // namespace zevo::test
