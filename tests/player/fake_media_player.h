// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A media player for the window's tests: records every operation but the state queries,
// opens with a scripted result and reports a scripted length. Its state follows the calls
// as a real player's would: stopped after an open, playing after a play, paused after a
// pause, nothing (0) after a close.

#include <functional>
#include <string>
#include <vector>

#include "player/media_player.h"

namespace zevo::test {

class FakeMediaPlayer : public MediaPlayer {
public:
    bool MediaOpen(const Text& address) override;
    int MediaLength() override;
    bool MediaPlay(int positionMs) override;
    int MediaState() override;
    void MediaPause() override;
    void MediaStop() override;
    void MediaClose() override;
    int MediaPosition() override;
    double MediaVolume() override { return volume; }
    void SetMediaVolume(double value) override { volume = value; }

    // "open <address>", "length", "play <ms>", "pause", "stop", "close", in call order.
    std::vector<std::string> calls;
    bool openResult = true;
    int length = 185;
    // Run inside MediaOpen (after the old media is closed, before the result) and inside
    // MediaLength, where a real player waits in an event loop.
    std::function<void()> whileOpening;
    std::function<void()> whileMeasuring;
    // The state MediaState reports; a test may change it (e.g. the media reached its end).
    int state = kMediaNone;
    // Where playback stands (ms): the place of the last play from a position, 0 after an
    // open or a stop; a test moves it on as a real player's would move.
    int positionMs = 0;
    double volume = 1.0;

private:
    bool m_opening = false;
    bool m_closedWhileOpening = false;
};

} // namespace zevo::test
