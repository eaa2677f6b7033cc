// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Pictures made for the tests with the encoders of libjpeg and libpng, so every test knows
// the pixels it should get back.

#include <string>
#include <vector>

namespace zevo::test {

// `components` 1 (grey), 3 (RGB) or 4 (CMYK, written the Adobe way: 255 = no ink); rows
// top to bottom. Returns the bytes of a baseline JPEG file.
std::string EncodeJpeg(int width, int height, int components,
                       const std::vector<unsigned char>& pixels, int quality = 95);

// `channels` 1 (grey) or 4 (RGBA). Returns the bytes of a PNG file.
std::string EncodePng(int width, int height, int channels,
                      const std::vector<unsigned char>& pixels);

// A width x height RGB picture: left half red, right half blue.
std::vector<unsigned char> TwoColourRgb(int width, int height);

} // namespace zevo::test
