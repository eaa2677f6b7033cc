// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/fake_media_player.h"

namespace zevo::test {

bool FakeMediaPlayer::MediaOpen(const Text& address)
{
    calls.push_back("open " + address);
    state = kMediaNone;
    if (whileOpening) {
        m_opening = true;
        m_closedWhileOpening = false;
        whileOpening();
        m_opening = false;
        // A real player gives up an open that a close overtook.
        if (m_closedWhileOpening)
            return false;
    }
    if (!openResult || address.empty())
        return false;
    state = kMediaStopped;
    positionMs = 0;
    return true;
}

int FakeMediaPlayer::MediaLength()
{
    calls.push_back("length");
    if (whileMeasuring)
        whileMeasuring();
    return state == kMediaNone ? 0 : length;
}

bool FakeMediaPlayer::MediaPlay(int fromMs)
{
    calls.push_back("play " + std::to_string(fromMs));
    if (state == kMediaNone)
        return false;
    if (fromMs >= 0)
        positionMs = fromMs;
    state = kMediaPlaying;
    return true;
}

int FakeMediaPlayer::MediaState()
{
    return state;
}

void FakeMediaPlayer::MediaPause()
{
    calls.push_back("pause");
    if (state == kMediaPlaying)
        state = kMediaPaused;
}

void FakeMediaPlayer::MediaStop()
{
    calls.push_back("stop");
    if (state != kMediaNone) {
        state = kMediaStopped;
        positionMs = 0;
    }
}

void FakeMediaPlayer::MediaClose()
{
    calls.push_back("close");
    state = kMediaNone;
    if (m_opening)
        m_closedWhileOpening = true;
}

int FakeMediaPlayer::MediaPosition()
{
    return state == kMediaNone ? -1 : positionMs;
}

} // namespace zevo::test
