// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/picture_samples.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace zevo::test {

// The test pictures are well-formed, so libjpeg's default error handling (exit) never runs.
std::string EncodeJpeg(int width, int height, int components,
                       const std::vector<unsigned char>& pixels, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // errors must stay alive as long as info uses it; jpeg_std_error installs libjpeg's default
    // handlers.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer itself and sets size when compression finishes; the buffer is
    // released with free once the compressor is destroyed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // 1 component is grey and 3 are RGB; any other count is taken as CMYK.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so it has to come after it.
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation values within the 8-bit range of baseline JPEG.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (info.next_scanline < info.image_height) {
        // pixels must hold height rows of width × components bytes; libjpeg takes non-const row
        // pointers but only reads them, hence the const_cast.
        auto* row = const_cast<JSAMPROW>(&pixels[info.next_scanline * rowBytes]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

std::string EncodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels)
{
    png_image image;
    // The simplified libpng API needs a zeroed image with its version set; any channel count other
    // than 1 is written as RGBA.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A first call without a buffer only reports the size needed; the second writes into a buffer
    // that large and resize trims to what was written. Row stride 0 means rows packed edge to
    // edge, and any failure gives an empty string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

std::vector<unsigned char> TwoColourRgb(int width, int height)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The left half, x < width / 2, is (220, 30, 40) and the right (20, 30, 200): for
            // width 40 the border falls between x = 19 and x = 20.
            const bool left = x < width / 2;
            pixels.push_back(left ? 220 : 20);
            pixels.push_back(30);
            pixels.push_back(left ? 40 : 200);
        }
    return pixels;
}

} // namespace zevo::test
