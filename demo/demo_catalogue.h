// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The catalogue the demo service serves: the fake service's dozen songs, their silent media
// replaced by the short tones and artist pictures of demo/media.

#include <vector>

#include "service/fake_music_catalogue.h"

namespace zevo::demo {

// Song number i (from 0) of the catalogue gets tone<k>.mp3 for download and tone<k>.aac for
// the preview, and artist<k> (jpg or png) as its picture, with k = i % 3 + 1.
std::vector<test::FakeSong> DemoCatalogue();

} // namespace zevo::demo
