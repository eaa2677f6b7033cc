// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The play time of an AAC song in ADTS frames, counted from the frames themselves. Such a
// stream names no length anywhere: a media framework estimates one from the bit rate of the
// first frames it has read, which can be seconds off. With the whole song at hand the frames
// give the exact figure.

#include <optional>
#include <string_view>

namespace zevo {

// Milliseconds of audio in `song`: an ADTS stream, perhaps behind an ID3v2 tag and before an
// ID3v1 tag or a cut last frame. Nothing when `song` is not such a stream throughout (another
// format, bytes between frames, sampling rates that change).
std::optional<long long> AdtsLengthMs(std::string_view song);

} // namespace zevo
