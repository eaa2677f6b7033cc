// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/fake_media_player.h"

#include <algorithm>

namespace zevo::test {

void FakeMediaPlayer::MediaOpen(const Text& address, Opened opened)
{
    // The depth counts MediaOpen calls on the stack, so an Opened callback that opens again shows
    // as 2 in deepestOpen.
    ++m_openDepth;
    deepestOpen = std::max(deepestOpen, m_openDepth);
    calls.push_back("open " + address);
    // Each open starts from no media, and a failed open leaves it so.
    state = kMediaNone;
    // A new open overtakes a held one, whose callback is dropped unreported unless
    // keepOpensOnClose is set.
    if (!keepOpensOnClose)
        m_held = nullptr;
    if (holdOpens) {
        m_held = std::move(opened);
        m_heldAddress = address;
    } else {
        const bool result = EndOpen(address);
        if (opened)
            opened(result);
    }
    --m_openDepth;
}

bool FakeMediaPlayer::FinishOpen()
{
    if (!m_held)
        return false;
    // The callback is moved out and m_held cleared before it runs, so an open it starts can hold
    // its own callback without having it erased here.
    Opened opened = std::move(m_held);
    m_held = nullptr;
    opened(EndOpen(m_heldAddress));
    return true;
}

bool FakeMediaPlayer::EndOpen(const Text& address)
{
    // An empty address fails even when openResult is set.
    if (!openResult || address.empty())
        return false;
    state = kMediaStopped;
    positionMs = 0;
    return true;
}

int FakeMediaPlayer::MediaLength()
{
    calls.push_back("length");
    return state == kMediaNone ? 0 : length;
}

bool FakeMediaPlayer::MediaPlay(int fromMs)
{
    calls.push_back("play " + std::to_string(fromMs));
    if (state == kMediaNone)
        return false;
    // A negative position resumes from where playback stands.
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
    if (!keepOpensOnClose)
        m_held = nullptr; // a real player never reports an open that a close overtook
}

int FakeMediaPlayer::MediaPosition()
{
    // With no media the position is -1, otherwise the scripted positionMs.
    return state == kMediaNone ? -1 : positionMs;
}

} // namespace zevo::test
