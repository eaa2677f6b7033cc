// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/media_player_control.h"

namespace zevo {

MediaPlayerControl::MediaPlayerControl(std::unique_ptr<MediaPlayer> player, QWidget* parent)
    : QWidget(parent), m_player(std::move(player))
{
}

// Closes any open media before the unique_ptr destroys the player along with the control; a
// control given a null player skips the close.
MediaPlayerControl::~MediaPlayerControl()
{
    if (m_player)
        m_player->MediaClose();
}

} // namespace zevo
