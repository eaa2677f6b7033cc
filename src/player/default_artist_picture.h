// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/text_types.h"

namespace zevo {

// The picture shown when a song has no artist picture: the bytes of a 120 x 120 JPEG
// stored with the program.
const Bytes& DefaultArtistPicture();

} // namespace zevo
