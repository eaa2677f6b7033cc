// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's media player control: a small empty widget that owns the player, so the
// player lives and dies with the window.

#include <memory>

#include <QWidget>

#include "player/media_player.h"

namespace zevo {

class MediaPlayerControl : public QWidget {
    Q_OBJECT

public:
    MediaPlayerControl(std::unique_ptr<MediaPlayer> player, QWidget* parent = nullptr);
    ~MediaPlayerControl() override;

    MediaPlayer& Player() { return *m_player; }

private:
    std::unique_ptr<MediaPlayer> m_player;
};

} // namespace zevo
