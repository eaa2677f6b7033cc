// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/adts_length.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zevo {
namespace {

// One ADTS frame of `bytes` bytes (header included) at sampling-rate index `rate`, holding
// `blocks` blocks of 1024 samples.
std::string Frame(size_t bytes, unsigned rate = 4, unsigned blocks = 1)
{
    // The ADTS header is the first 7 bytes, so bytes must be at least 7; the rest stays zero as
    // payload. Bytes 0 and 1 carry the sync word.
    std::string frame(bytes, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xF1'; // MPEG-4, layer 0, no CRC
    // The top two bits hold profile 1 (AAC LC), the next four the sampling-rate index: 4 is 44100
    // Hz and 3 is 48000 Hz.
    frame[2] = static_cast<char>((1u << 6) | (rate << 2)); // AAC LC
    // The top two bits finish channel configuration 2; the low two carry bits 11 and 12 of the
    // 13-bit frame length.
    frame[3] = static_cast<char>((2u << 6) | ((bytes >> 11) & 0x03)); // stereo
    // The length goes on here with bits 3 to 10 and ends with bits 0 to 2 at the top of byte 5;
    // for 200 bytes: 200 >> 11 = 0, 200 >> 3 = 25, 200 & 7 = 0. The 0x1F and 0xFC fill the
    // buffer-fullness field with ones.
    frame[4] = static_cast<char>((bytes >> 3) & 0xFF);
    frame[5] = static_cast<char>(((bytes & 0x07) << 5) | 0x1F);
    // The low two bits hold the number of raw blocks less one, so blocks can be 1 to 4.
    frame[6] = static_cast<char>(0xFC | ((blocks - 1) & 0x03));
    return frame;
}

// A frame whose header says it is `declared` bytes long, though it holds 200.
std::string FrameSaying(size_t declared)
{
    std::string frame = Frame(200);
    // Only the length field is rewritten, keeping the channel bits, so the header and the 200
    // bytes actually there disagree.
    frame[3] = static_cast<char>((frame[3] & ~0x03) | ((declared >> 11) & 0x03));
    frame[4] = static_cast<char>((declared >> 3) & 0xFF);
    frame[5] = static_cast<char>(((declared & 0x07) << 5) | 0x1F);
    return frame;
}

std::string Frames(int count, unsigned rate = 4)
{
    std::string song;
    for (int i = 0; i < count; ++i)
        song += Frame(200 + i % 7, rate);
    return song;
}

std::string Id3v2(size_t payload)
{
    std::string tag = "ID3";
    tag += std::string("\x04\x00\x00", 3);
    // The size follows as four 7-bit bytes with the top bit clear: 1000 gives 0, 0, 7, 104, since
    // 7 × 128 + 104 = 1000.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag += static_cast<char>((payload >> shift) & 0x7F);
    return tag + std::string(payload, 'x');
}

TEST(AdtsLengthTest, CountsTheFramesOfAStream)
{
    // Lengths are truncated to whole ms: 375 × 1024 / 48000 is exactly 8000, and two frames of 4
    // blocks at 48000 Hz are 8192 samples, 170.67 ms, so 170. Tags around the frames or a cut last
    // frame leave the count of whole frames as it is; other bytes between or after frames, a rate
    // change, or no frames at all give no length.
    const struct {
        const char* name;
        std::string song;
        std::optional<long long> ms;
    } rows[] = {
        // 44100 Hz: 431 frames of 1024 samples are 10.0078 s.
        {"frames only", Frames(431), 10007},
        {"48000 Hz", Frames(375, 3), 8000},
        {"four blocks a frame", Frame(300, 3, 4) + Frame(300, 3, 4), 170},
        {"behind an ID3v2 tag", Id3v2(1000) + Frames(431), 10007},
        {"before an ID3v1 tag", Frames(431) + "TAG" + std::string(125, ' '), 10007},
        {"last frame cut", Frames(431) + Frame(300).substr(0, 120), 10007},
        {"last header cut", Frames(431) + Frame(300).substr(0, 4), 10007},
        {"bytes between frames", Frames(10) + "junk" + Frames(10), std::nullopt},
        {"junk after the frames", Frames(10) + std::string(500, 'j'), std::nullopt},
        {"rate changes", Frames(10, 4) + Frames(10, 3), std::nullopt},
        {"reserved rate", Frames(3, 13), std::nullopt},
        {"frame shorter than its header", Frame(200) + FrameSaying(5) + Frame(200), std::nullopt},
        {"an mp3", std::string("\xFF\xFB\x90\x64", 4) + std::string(400, '\0'), std::nullopt},
        {"a tag and nothing else", Id3v2(100), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AdtsLengthMs(row.song), row.ms);
    }
}

// The tests' own song, as an encoder wrote it: three seconds of tone.
TEST(AdtsLengthTest, GivesTheLengthOfARealSong)
{
    std::ifstream file(ZEVO_PLAYER_TEST_DATA "/tone_3s.aac", std::ios::binary);
    // A missing file leaves the string empty, which the next assertion stops on.
    const std::string song((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(song.empty());
    const std::optional<long long> ms = AdtsLengthMs(song);
    ASSERT_TRUE(ms.has_value());
    EXPECT_NEAR(static_cast<double>(*ms), 3000.0, 50.0);
    // Twenty copies back to back form one stream; its length is truncated once, the single one
    // once per copy, so the two can differ by up to about 20 ms.
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += song;
    const std::optional<long long> twentyMs = AdtsLengthMs(twenty);
    ASSERT_TRUE(twentyMs.has_value());
    EXPECT_NEAR(static_cast<double>(*twentyMs), static_cast<double>(*ms * 20), 20.0);
}

} // namespace
} // namespace zevo
