// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The operations of the preview's media player control. Positions given to MediaPlay are
// milliseconds; the length is whole seconds. All calls happen on the GUI thread.

#include <functional>

#include "text/text_types.h"

namespace zevo {

// Values of MediaState.
inline constexpr int kMediaPlaying = 1;
inline constexpr int kMediaStopped = 2;
inline constexpr int kMediaPaused = 3;
inline constexpr int kMediaNone = 0;

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Told once whether an open succeeded: true once the media is loaded and its length
    // known, false when it failed.
    using Opened = std::function<void(bool opened)>;

    // Closes whatever was open, then starts opening `address` (a file path or an HTTP
    // address) and returns. The player never waits in an event loop of its own: `opened`
    // comes later from the caller's event loop (a player that knows at once may call it
    // before returning). An open overtaken by a close or another open never calls it.
    virtual void MediaOpen(const Text& address, Opened opened) = 0;
    // Length of the open media in whole seconds (milliseconds / 1000, truncated); 0 when
    // it cannot be read.
    virtual int MediaLength() = 0;
    // -1 (any negative value): play from the current position; otherwise from that
    // position in milliseconds. False when nothing is open.
    virtual bool MediaPlay(int positionMs) = 0;
    // kMediaPlaying, kMediaStopped, kMediaPaused, or kMediaNone (nothing open, failure).
    virtual int MediaState() = 0;
    virtual void MediaPause() = 0;
    // Stops and rewinds to the start.
    virtual void MediaStop() = 0;
    // Afterwards MediaState gives kMediaNone and MediaPlay fails.
    virtual void MediaClose() = 0;
    // Where playback stands in the open media, in milliseconds; -1 when nothing is open.
    virtual int MediaPosition() = 0;
    // The player's own volume, from 0.0 (silent) to 1.0 (full); it outlasts opens and closes.
    virtual double MediaVolume() = 0;
    virtual void SetMediaVolume(double volume) = 0;
};

} // namespace zevo
