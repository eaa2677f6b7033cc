// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A MediaPlayer that builds the real one at the first MediaOpen. Opening the audio output
// (sound server, device probing) costs a good part of start-up, and most runs never preview
// a song. Until that first open it answers as a player with nothing open does.

#include <functional>
#include <memory>
#include <utility>

#include "player/media_player.h"

namespace zevo {

class DeferredMediaPlayer : public MediaPlayer {
public:
    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;

    explicit DeferredMediaPlayer(Factory factory) : m_factory(std::move(factory)) {}

    void MediaOpen(const Text& address, Opened opened) override
    {
        if (!m_player && m_factory) {
            m_player = m_factory();
            if (m_player)
                m_player->SetMediaVolume(m_volume);
        }
        if (m_player)
            m_player->MediaOpen(address, std::move(opened));
        else if (opened)
            opened(false);
    }
    int MediaLength() override { return m_player ? m_player->MediaLength() : 0; }
    bool MediaPlay(int positionMs) override { return m_player && m_player->MediaPlay(positionMs); }
    int MediaState() override { return m_player ? m_player->MediaState() : kMediaNone; }
    void MediaPause() override
    {
        if (m_player)
            m_player->MediaPause();
    }
    void MediaStop() override
    {
        if (m_player)
            m_player->MediaStop();
    }
    void MediaClose() override
    {
        if (m_player)
            m_player->MediaClose();
    }

    int MediaPosition() override { return m_player ? m_player->MediaPosition() : -1; }
    double MediaVolume() override { return m_player ? m_player->MediaVolume() : m_volume; }
    void SetMediaVolume(double volume) override
    {
        m_volume = volume;
        if (m_player)
            m_player->SetMediaVolume(volume);
    }

    // Whether the real player exists yet.
    bool Built() const { return m_player != nullptr; }

private:
    Factory m_factory;
    std::unique_ptr<MediaPlayer> m_player;
    double m_volume = 1.0; // set before the real player exists, it takes it at birth
};

} // namespace zevo
