// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the media player module offers the program: a factory of MediaPlayers. The module
// brings Qt Multimedia and the sound server's libraries with it, which the program loads only
// when the first preview opens, not at start-up.

#include <memory>

#include <QtPlugin>

#include "player/media_player.h"
#include "player/media_player_reader.h"

namespace zevo {

class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    // A new player with nothing open, which reads network addresses with `reader` (the
    // program's own transfer, on the program's jobs). Lives on the GUI thread.
    virtual std::unique_ptr<MediaPlayer> CreatePlayer(std::unique_ptr<MediaReader> reader) = 0;
};

} // namespace zevo

#define ZEVO_MEDIA_PLAYER_FACTORY_IID "org.zevo.MediaPlayerFactory/3"
Q_DECLARE_INTERFACE(zevo::MediaPlayerFactory, ZEVO_MEDIA_PLAYER_FACTORY_IID)
