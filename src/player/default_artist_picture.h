#pragma once

#include "text/text_types.h"

namespace zevo {

// The picture shown when a song has no artist picture: the bytes of a 120 x 120 JPEG
// stored with the program.
const Bytes& DefaultArtistPicture();

} // namespace zevo
