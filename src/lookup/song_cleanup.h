// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Clean-up of the texts a search answer gives for song name, singer and album. The HTML
// character references the service writes into them are decoded first, so that what they
// stand for is cleaned like any other character. Song name and singer end up free of the
// nine characters a file name cannot hold, so downloads can build file names from them;
// the album only loses its question marks.

#include "text/text_types.h"

namespace zevo {

Text CleanSongName(const Text& name);
Text CleanSinger(const Text& singer);
Text CleanAlbum(const Text& album);

} // namespace zevo
