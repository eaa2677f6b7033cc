// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A media player for the window's tests: records every operation but the state queries,
// opens with a scripted result (at once, or when the test ends an open it holds) and reports
// a scripted length. Its state follows the calls
// as a real player's would: stopped after an open, playing after a play, paused after a
// pause, nothing (0) after a close.

#include <functional>
#include <string>
#include <vector>

#include "player/media_player.h"

namespace zevo::test {

class FakeMediaPlayer : public MediaPlayer {
public:
    void MediaOpen(const Text& address, Opened opened) override;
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
    // Set: an open is held until FinishOpen ends it, as a real player's waits for its
    // worker and the media framework; a close drops it. Unset: it ends before MediaOpen returns.
    bool holdOpens = false;
    // Ends the open held, with openResult; false when none is held.
    bool FinishOpen();
    bool OpenHeld() const { return static_cast<bool>(m_held); }
    // Set: a close leaves the open held, so that FinishOpen reports it late, as a careless
    // player would.
    bool keepOpensOnClose = false;
    // The most calls of MediaOpen that were ever on the stack at once.
    int deepestOpen = 0;
    // The state MediaState reports; a test may change it (e.g. the media reached its end).
    int state = kMediaNone;
    // Where playback stands (ms): the place of the last play from a position, 0 after an
    // open or a stop; a test moves it on as a real player's would move.
    int positionMs = 0;
    double volume = 1.0;

private:
    bool EndOpen(const Text& address);

    Opened m_held;
    Text m_heldAddress;
    int m_openDepth = 0;
};

} // namespace zevo::test
