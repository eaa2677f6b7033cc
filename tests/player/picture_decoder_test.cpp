// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "player/default_artist_picture.h"
#include "player/picture_decoder.h"
#include "player/picture_samples.h"

namespace zevo {
namespace {

using test::EncodeJpeg;
using test::EncodePng;
using test::TwoColourRgb;

// Pixel (x, y) of a decoded picture as {r, g, b, a}.
std::vector<int> PixelAt(const DecodedPicture& picture, int x, int y)
{
    // Rows are width pixels of 4 bytes each, so pixel (x, y) starts at (y × width + x) × 4; the
    // size_t cast keeps the product out of int.
    const auto* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance)
{
    // ASSERT leaves only this helper, so the calling test goes on after a size mismatch; each
    // channel is then checked on its own within the tolerance.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

TEST(PictureDecoderTest, DetectsTheFormatBySignature)
{
    const std::string png = EncodePng(2, 2, 1, std::vector<unsigned char>(4, 9));
    // A JPEG is known by its first three bytes FF D8 FF, so two are not enough; a PNG needs its
    // whole 8-byte signature, so seven are not; GIF, BMP and text are Unknown.
    const struct {
        std::string bytes;
        PictureFormat format;
    } rows[] = {
        {"", PictureFormat::Unknown},
        {"\xFF\xD8", PictureFormat::Unknown},
        {"\xFF\xD8\xFF", PictureFormat::Jpeg},
        {EncodeJpeg(4, 4, 3, TwoColourRgb(4, 4)), PictureFormat::Jpeg},
        {png, PictureFormat::Png},
        {png.substr(0, 7), PictureFormat::Unknown},
        {"GIF89a\x01\x00\x01\x00", PictureFormat::Unknown},
        {"BM\x3a\x00\x00\x00", PictureFormat::Unknown},
        {"not a picture at all", PictureFormat::Unknown},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DetectPictureFormat(row.bytes), row.format) << row.bytes.size() << " bytes";
}

TEST(PictureDecoderTest, DecodesRgbJpeg)
{
    // The two points lie well inside each half, away from the colour border at x = 20, where lossy
    // compression keeps the colours within 12 of the source.
    const std::string jpeg = EncodeJpeg(40, 30, 3, TwoColourRgb(40, 30));
    const DecodedPicture picture = DecodePicture(jpeg);
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 30);
    ASSERT_EQ(picture.rgba.size(), 40u * 30u * 4u);
    ExpectNear(PixelAt(picture, 3, 4), {220, 30, 40, 255}, 12);
    ExpectNear(PixelAt(picture, 36, 25), {20, 30, 200, 255}, 12);
}

TEST(PictureDecoderTest, DecodesGreyAndCmykJpegIntoRgba)
{
    // Rows 0 to 7 are 60 and rows 8 to 15 are 190; a single component makes a grey JPEG, which
    // must come back with r = g = b and full alpha.
    std::vector<unsigned char> grey;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            grey.push_back(y < 8 ? 60 : 190);
    const DecodedPicture greyPicture = DecodePicture(EncodeJpeg(24, 16, 1, grey));
    ASSERT_EQ(greyPicture.width, 24);
    ASSERT_EQ(greyPicture.height, 16);
    ExpectNear(PixelAt(greyPicture, 5, 2), {60, 60, 60, 255}, 6);
    ExpectNear(PixelAt(greyPicture, 20, 13), {190, 190, 190, 255}, 6);

    // Adobe CMYK: 255 means no ink. No cyan, full magenta, no yellow, no black: magenta.
    std::vector<unsigned char> cmyk;
    for (int i = 0; i < 16 * 16; ++i)
        cmyk.insert(cmyk.end(), {255, 0, 255, 255});
    const DecodedPicture cmykPicture = DecodePicture(EncodeJpeg(16, 16, 4, cmyk));
    ASSERT_EQ(cmykPicture.width, 16);
    ExpectNear(PixelAt(cmykPicture, 8, 8), {255, 0, 255, 255}, 12);
}

TEST(PictureDecoderTest, DecodesPngExactlyWithAlpha)
{
    std::vector<unsigned char> rgba;
    // Alpha 255 − x × y × 10 stays between 15 and 255 over the 7 × 5 pixels, and red and green
    // vary by column and row, so a swapped channel or row breaks the exact comparison.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 50), 77,
                         static_cast<unsigned char>(255 - x * y * 10)});
    const std::string png = EncodePng(7, 5, 4, rgba);
    ASSERT_FALSE(png.empty());
    const DecodedPicture picture = DecodePicture(png);
    ASSERT_EQ(picture.width, 7);
    ASSERT_EQ(picture.height, 5);
    EXPECT_EQ(picture.rgba, rgba);

    // A grey PNG expands each value to r = g = b with alpha 255: pixel (1, 0) is the second value,
    // 100, and (2, 1) the sixth, 3.
    const DecodedPicture grey = DecodePicture(EncodePng(3, 2, 1, {0, 100, 255, 1, 2, 3}));
    ASSERT_EQ(grey.width, 3);
    EXPECT_EQ(PixelAt(grey, 1, 0), (std::vector<int>{100, 100, 100, 255}));
    EXPECT_EQ(PixelAt(grey, 2, 1), (std::vector<int>{3, 3, 3, 255}));
}

TEST(PictureDecoderTest, BytesThatAreNoPictureGiveAnEmptyPicture)
{
    const std::string jpeg = EncodeJpeg(16, 16, 3, TwoColourRgb(16, 16));
    const std::string png = EncodePng(4, 4, 1, std::vector<unsigned char>(16, 128));
    std::string pngBadCrc = png;
    // Offset 6 from the chunk type is the third data byte; only the data changes, so the stored
    // CRC no longer matches it.
    pngBadCrc[pngBadCrc.find("IDAT") + 6] ^= 0x55; // data changed, CRC kept
    const std::string rows[] = {
        "",
        std::string(1, '\0'),
        "GIF89a\x01\x00\x01\x00\x80\x00\x00",
        "\xFF\xD8\xFF" + std::string(200, '\0'),
        "\xFF\xD8\xFF\xE0 garbage after a JPEG signature",
        png.substr(0, 8) + "garbage after a PNG signature",
        pngBadCrc,
        jpeg.substr(0, 2) + png.substr(2), // a JPEG start on a PNG body
    };
    for (const std::string& bytes : rows) {
        const DecodedPicture picture = DecodePicture(bytes);
        EXPECT_TRUE(picture.IsEmpty()) << bytes.size() << " bytes";
        EXPECT_TRUE(picture.rgba.empty());
    }
}

// Every cut of a file gives either nothing or, where only the closing bytes are missing,
// the whole picture; a cut inside the pixel data always gives nothing.
TEST(PictureDecoderTest, TruncatedFilesGiveAnEmptyPicture)
{
    const std::string jpeg = EncodeJpeg(32, 24, 3, TwoColourRgb(32, 24));
    // Every length short of the whole JPEG, from empty to one byte short, must fail.
    for (std::size_t size = 0; size < jpeg.size(); ++size)
        EXPECT_TRUE(DecodePicture(jpeg.substr(0, size)).IsEmpty()) << "JPEG cut at " << size;

    // Byte i is i × 7 mod 256, so neighbouring bytes differ and a partial or shifted decode cannot
    // match the source.
    std::vector<unsigned char> rgba(12 * 9 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>(i * 7);
    const std::string png = EncodePng(12, 9, 4, rgba);
    // rfind finds the IEND type; the 4 bytes before it are its length field, where the closing
    // chunk begins.
    const std::size_t iend = png.rfind("IEND") - 4; // start of the closing chunk
    for (std::size_t size = 0; size < png.size(); ++size) {
        const DecodedPicture picture = DecodePicture(png.substr(0, size));
        // Cuts before the closing chunk lose data and must fail; cuts inside it may still decode,
        // but then only to the exact pixels.
        if (size < iend) {
            EXPECT_TRUE(picture.IsEmpty()) << "PNG cut at " << size;
        } else if (!picture.IsEmpty()) {
            EXPECT_EQ(picture.rgba, rgba) << "PNG cut at " << size;
        }
    }
}

// Random damage (fixed seed) must never crash or give a picture of another size.
TEST(PictureDecoderTest, DamagedFilesDecodeSafely)
{
    const std::string jpeg = EncodeJpeg(32, 24, 3, TwoColourRgb(32, 24));
    std::vector<unsigned char> rgba(10 * 10 * 4, 200);
    const std::string png = EncodePng(10, 10, 4, rgba);
    std::mt19937 random(20240611);
    int decodedJpeg = 0;
    int emptyJpeg = 0;
    for (const std::string* original : {&jpeg, &png}) {
        for (int round = 0; round < 400; ++round) {
            std::string bytes = *original;
            // Each round changes 1 to 4 bytes; indexes start at 3, so the JPEG signature's three
            // bytes stay intact and damage reaches past the format check, and each XOR value is 1
            // to 255, so a chosen byte always changes.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                bytes[3 + random() % (bytes.size() - 3)] ^= static_cast<char>(1 + random() % 255);
            const DecodedPicture picture = DecodePicture(bytes);
            if (picture.IsEmpty()) {
                EXPECT_TRUE(picture.rgba.empty());
                // Both counters count JPEG rounds only; PNG results are checked for their size
                // alone.
                emptyJpeg += original == &jpeg;
                continue;
            }
            // Any decoded picture holds 4 bytes per pixel for the size it reports.
            EXPECT_EQ(picture.rgba.size(),
                      static_cast<std::size_t>(picture.width) * picture.height * 4);
            if (original == &png) {
                // PNG chunks carry CRCs: damage either fails or leaves the size alone.
                EXPECT_EQ(picture.width, 10);
                EXPECT_EQ(picture.height, 10);
            }
            decodedJpeg += original == &jpeg;
        }
    }
    // Both outcomes occur, so the damage reached the decoder's checks.
    EXPECT_GT(decodedJpeg, 0);
    EXPECT_GT(emptyJpeg, 0);
}

std::string PngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    // put32 writes a value big-endian in four bytes, as PNG stores its chunk lengths and CRCs.
    const auto put32 = [&chunk](unsigned long value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    put32(data.size());
    const std::string body = type + data;
    chunk += body;
    // The CRC covers type and data but not the length, using zlib's crc32 started from 0.
    put32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return chunk;
}

TEST(PictureDecoderTest, RefusesPicturesBeyondThePixelLimit)
{
    // 60000 x 60000 in a well-formed IHDR: refused before any pixel buffer is made.
    const std::string ihdr("\x00\x00\xEA\x60\x00\x00\xEA\x60\x08\x06\x00\x00\x00", 13);
    // 60000 × 60000 is 3.6 billion pixels, 14.4 GB as RGBA; the 8 bytes before the chunks are the
    // PNG signature.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr)
                            + PngChunk("IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8))
                            + PngChunk("IEND", "");
    EXPECT_TRUE(DecodePicture(png).IsEmpty());

    // The same for a JPEG whose frame header claims 60000 x 60000.
    std::string jpeg = EncodeJpeg(16, 16, 3, TwoColourRgb(16, 16));
    // After the SOF0 marker come a 2-byte length and a 1-byte precision, so bytes 5 and 6 past it
    // hold the height and 7 and 8 the width, both big-endian; both are set to 0xEA60.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = jpeg[sof + 7] = static_cast<char>(0xEA);
    jpeg[sof + 6] = jpeg[sof + 8] = static_cast<char>(0x60);
    EXPECT_TRUE(DecodePicture(jpeg).IsEmpty());
}

TEST(PictureDecoderTest, DefaultArtistPictureIsA120By120Jpeg)
{
    const Bytes& bytes = DefaultArtistPicture();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(DetectPictureFormat(bytes), PictureFormat::Jpeg);
    const DecodedPicture picture = DecodePicture(bytes);
    EXPECT_EQ(picture.width, 120);
    EXPECT_EQ(picture.height, 120);
}

} // namespace
} // namespace zevo
