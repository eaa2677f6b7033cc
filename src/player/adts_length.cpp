// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/adts_length.h"

#include <cstddef>
#include <cstdint>

namespace zevo {
namespace {

constexpr size_t kHeaderBytes = 7;
constexpr long long kSamplesPerBlock = 1024;
constexpr int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};

unsigned Byte(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// The size of an ID3v2 tag at the start (header, footer and synchsafe size), or 0.
size_t LeadingTagBytes(std::string_view song)
{
    if (song.size() < 10 || song.substr(0, 3) != "ID3")
        return 0;
    size_t size = 0;
    for (size_t i = 6; i < 10; ++i) {
        if (Byte(song, i) & 0x80)
            return 0;
        size = (size << 7) | Byte(song, i);
    }
    const bool footer = Byte(song, 5) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

} // namespace

std::optional<long long> AdtsLengthMs(std::string_view song)
{
    size_t at = LeadingTagBytes(song);
    if (at >= song.size())
        return std::nullopt;
    int rate = 0;
    long long samples = 0;
    while (song.size() - at >= kHeaderBytes) {
        // 12 sync bits, then layer 0.
        if (Byte(song, at) != 0xFF || (Byte(song, at + 1) & 0xF6) != 0xF0)
            break;
        const unsigned rateIndex = (Byte(song, at + 2) >> 2) & 0x0F;
        if (rateIndex >= std::size(kSampleRates))
            return std::nullopt;
        if (rate != 0 && rate != kSampleRates[rateIndex])
            return std::nullopt;
        rate = kSampleRates[rateIndex];
        const size_t frameBytes = ((Byte(song, at + 3) & 0x03) << 11) | (Byte(song, at + 4) << 3)
                                  | (Byte(song, at + 5) >> 5);
        if (frameBytes < kHeaderBytes)
            return std::nullopt;
        if (frameBytes > song.size() - at)
            break; // a cut last frame plays no block
        const long long blocks = (Byte(song, at + 6) & 0x03) + 1;
        samples += blocks * kSamplesPerBlock;
        at += frameBytes;
    }
    const std::string_view rest = song.substr(at);
    // What may follow the frames: nothing, an ID3v1 tag, or the start of a frame cut short.
    const bool cleanEnd = rest.empty() || (rest.size() == 128 && rest.substr(0, 3) == "TAG")
                          || (Byte(rest, 0) == 0xFF && rest.size() < 8192 && samples > 0
                              && (rest.size() < kHeaderBytes || (Byte(rest, 1) & 0xF6) == 0xF0));
    if (rate == 0 || samples == 0 || !cleanEnd)
        return std::nullopt;
    return samples * 1000 / rate;
}

} // namespace zevo
