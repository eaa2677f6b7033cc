// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Finds and loads the media player module, which holds the player over Qt Multimedia.

#include <memory>

#include <QString>
#include <QStringList>

#include "player/media_player.h"

namespace zevo {

// File name of the module.
QString MediaPlayerModuleName();

// Where the program looks for the module: next to its executable (a build tree), then in
// the program's library folder relative to it (an installed program).
QStringList MediaPlayerModuleFolders();

// Loads the module from the first of `folders` that holds one and starts the media framework
// that its players will use; false when no module loads. Takes seconds on a first run (the
// framework's plugin registry): any thread but the GUI thread's, before the first player.
bool PrepareModuleMediaFramework(const QStringList& folders = MediaPlayerModuleFolders());

// A new player from the first of `folders` that holds a loadable module; null when none
// does. The module stays loaded for the rest of the run.
std::unique_ptr<MediaPlayer> CreateModuleMediaPlayer(
    const QStringList& folders = MediaPlayerModuleFolders());

} // namespace zevo
