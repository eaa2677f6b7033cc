// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small media files for the fake music service: silent audio that players accept and two
// 16x16 pictures, so downloads, previews and picture boxes have real content to work on.

#include <string>

namespace zevo::test {

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz mono; empty frames decode to silence.
std::string SilentMp3(double seconds);
// AAC-LC in ADTS frames, 44.1 kHz mono; each frame is one silent block.
std::string SilentAac(double seconds);
// Two 16x16 pictures of our own, a JPEG and a PNG.
std::string SampleJpeg();
std::string SamplePng();

} // namespace zevo::test
