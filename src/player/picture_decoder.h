// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Decodes the bytes of an image file (JPEG through libjpeg, PNG through libpng) into RGBA
// pixels. Free of any toolkit so it can be tested and fuzzed on its own. Bytes that are
// empty, of another format, damaged, cut short or too large give an empty picture.

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/picture_format.h"

namespace zevo {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // width * height pixels, four bytes each (R, G, B, A), rows top to bottom.
    std::vector<unsigned char> rgba;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Pictures larger than this many pixels are refused rather than allocated.
inline constexpr std::size_t kMaxPicturePixels = std::size_t{32} * 1024 * 1024;

// Picks the decoder by the signature.
DecodedPicture DecodePicture(std::string_view bytes);
DecodedPicture DecodeJpeg(std::string_view bytes);
DecodedPicture DecodePng(std::string_view bytes);

} // namespace zevo
