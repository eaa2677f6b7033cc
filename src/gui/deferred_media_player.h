// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A MediaPlayer that builds the real one at the first MediaOpen. Opening the audio output
// (sound server, device probing) costs a good part of start-up, and most runs never preview
// a song. Until that first open it answers as a player with nothing open does.
//
// The media framework's own start-up (GStreamer's plugin registry: seconds on a fresh cache
// folder) is done first by a preparation that runs off the GUI thread: the first open waits
// for it as one more step of the open, while the window goes on answering; a close or newer
// open meanwhile replaces the open that waits.

#include <functional>
#include <memory>
#include <utility>

#include "player/media_player.h"

namespace zevo {

class DeferredMediaPlayer : public MediaPlayer {
public:
    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;
    // Starts the preparation and returns; `ready` is to be called on the GUI thread once
    // the preparation has ended, whatever its outcome.
    using Preparation = std::function<void(std::function<void()> ready)>;

    explicit DeferredMediaPlayer(Factory factory, Preparation prepare = {})
        : m_factory(std::move(factory)), m_prepare(std::move(prepare))
    {
    }

    void MediaOpen(const Text& address, Opened opened) override
    {
        if (m_prepare) {
            m_waiting = {address, std::move(opened)};
            if (!m_preparing)
                StartPreparation();
            return;
        }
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
        m_waiting = {};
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
    struct WaitingOpen {
        Text address;
        Opened opened;
    };

    void StartPreparation()
    {
        m_preparing = true;
        std::weak_ptr<int> alive = m_alive;
        m_prepare([this, alive] {
            if (alive.lock())
                EndPreparation();
        });
    }

    void EndPreparation()
    {
        m_prepare = nullptr;
        m_preparing = false;
        WaitingOpen waiting = std::move(m_waiting);
        m_waiting = {};
        if (waiting.opened)
            MediaOpen(waiting.address, std::move(waiting.opened));
    }

    Factory m_factory;
    Preparation m_prepare; // emptied once the preparation has ended
    bool m_preparing = false;
    WaitingOpen m_waiting; // the open that waits for the preparation; none after a close
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<MediaPlayer> m_player;
    double m_volume = 1.0; // set before the real player exists, it takes it at birth
};

} // namespace zevo
