// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/picture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace zevo {
namespace {

// Checks width × height against the limit by division instead of multiplying, so the product
// cannot overflow; a side of 0 counts as no picture.
bool FitsPixelLimit(unsigned long width, unsigned long height)
{
    return width > 0 && height > 0 && width <= kMaxPicturePixels
           && height <= kMaxPicturePixels / width;
}

// ---- JPEG ----------------------------------------------------------------------------

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the setjmp of the step that called into the library.
struct JpegErrorManager {
    // Must stay the first member: libjpeg passes a pointer to it, and the callbacks cast that
    // pointer back to the whole manager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Set by NoteJpegMessage; DecodeJpeg discards the picture when it is true.
    bool truncated;
};

void ExitOnJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    // Makes the setjmp in StartJpeg or ReadJpegRows return 1, and that step then returns false.
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed. Data that ends early is padded by libjpeg with a fake end
// marker and a warning; such a cut-off file counts as no picture.
void NoteJpegMessage(j_common_ptr info, int level)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    // libjpeg reports warnings at a negative level; only the warning for data that ends early is
    // kept.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        manager->truncated = true;
}

// Replaces the default output, so libjpeg prints nothing.
void IgnoreJpegOutput(j_common_ptr)
{
}

// Owns the decompression object; destroying a never-created (zeroed) object is harmless.
class JpegSession {
public:
    JpegSession()
    {
        // The zeroed object is what makes the destructor harmless when creation never ran; zeroing
        // the manager also starts `truncated` at false.
        std::memset(&info, 0, sizeof info);
        std::memset(&errors, 0, sizeof errors);
        // jpeg_std_error fills in the default handlers, and the three lines below replace them.
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = ExitOnJpegError;
        errors.base.emit_message = NoteJpegMessage;
        errors.base.output_message = IgnoreJpegOutput;
    }
    ~JpegSession() { jpeg_destroy_decompress(&info); }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    jpeg_decompress_struct info;
    JpegErrorManager errors;
};

// The two steps below are the only frames libjpeg may leave by longjmp. They hold no
// object with a destructor, and nothing they change is read after a jump.
bool StartJpeg(JpegSession& session, const unsigned char* data, std::size_t size)
{
    // setjmp returns 0 on the way in, and nonzero when ExitOnJpegError jumps back here.
    if (setjmp(session.errors.jump) != 0)
        return false;
    jpeg_create_decompress(&session.info);
    jpeg_mem_src(&session.info, data, static_cast<unsigned long>(size));
    // TRUE requires an image: a stream with only tables raises an error, and the jump returns
    // false.
    jpeg_read_header(&session.info, TRUE);
    // Checked before jpeg_start_decompress, which allocates the decoder's working buffers.
    if (!FitsPixelLimit(session.info.image_width, session.info.image_height))
        return false;
    // Grey stays one channel, CMYK and YCCK come out as four CMYK channels, and every other space
    // becomes RGB: the 1, 3 and 4 components that ExpandToRgba handles.
    switch (session.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        session.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        session.info.out_color_space = JCS_CMYK;
        break;
    default:
        session.info.out_color_space = JCS_RGB;
        break;
    }
    jpeg_start_decompress(&session.info);
    return true;
}

bool ReadJpegRows(JpegSession& session, unsigned char* pixels, std::size_t rowBytes)
{
    if (setjmp(session.errors.jump) != 0)
        return false;
    while (session.info.output_scanline < session.info.output_height) {
        // Row n of the output goes straight to offset n × rowBytes, so the buffer fills in order
        // without a copy.
        JSAMPROW row = pixels + static_cast<std::size_t>(session.info.output_scanline) * rowBytes;
        // Any result other than one row read ends the decode as a failure.
        if (jpeg_read_scanlines(&session.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&session.info);
    return true;
}

void ExpandToRgba(const std::vector<unsigned char>& raw, int components, bool adobeCmyk,
                  std::vector<unsigned char>& rgba)
{
    const std::size_t pixels = raw.size() / static_cast<std::size_t>(components);
    rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* in = &raw[i * static_cast<std::size_t>(components)];
        unsigned char* out = &rgba[i * 4];
        if (components == 1) {
            out[0] = out[1] = out[2] = in[0];
        } else if (components == 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        } else {
            // Adobe writes CMYK inverted (255 = no ink); others write it plain.
            const int k = adobeCmyk ? in[3] : 255 - in[3];
            for (int c = 0; c < 3; ++c) {
                const int ink = adobeCmyk ? in[c] : 255 - in[c];
                out[c] = static_cast<unsigned char>(ink * k / 255);
            }
        }
        // JPEG has no transparency, so every pixel is opaque.
        out[3] = 255;
    }
}

// ---- PNG -----------------------------------------------------------------------------

struct PngImageGuard {
    png_image* image;
    // Frees what libpng allocated on every return path, including the early ones.
    ~PngImageGuard() { png_image_free(image); }
};

} // namespace

DecodedPicture DecodePicture(std::string_view bytes)
{
    switch (DetectPictureFormat(bytes)) {
    case PictureFormat::Jpeg:
        return DecodeJpeg(bytes);
    case PictureFormat::Png:
        return DecodePng(bytes);
    case PictureFormat::Unknown:
        break;
    }
    // Bytes of an unknown format give an empty picture, which the callers treat as none.
    return {};
}

DecodedPicture DecodeJpeg(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    JpegSession session;
    if (!StartJpeg(session, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        return {};
    const int components = session.info.output_components;
    // Only 1, 3 and 4 components have a conversion in ExpandToRgba; any other count is no picture.
    if (components != 1 && components != 3 && components != 4)
        return {};
    const std::size_t width = session.info.output_width;
    const std::size_t height = session.info.output_height;
    // The buffers are sized by the output dimensions, so these are checked too, not only the
    // header's.
    if (!FitsPixelLimit(width, height))
        return {};

    DecodedPicture picture;
    try {
        // A failed allocation lands in the catch below and gives no picture instead of an
        // exception.
        std::vector<unsigned char> raw(width * height * static_cast<std::size_t>(components));
        if (!ReadJpegRows(session, raw.data(), width * static_cast<std::size_t>(components)))
            return {};
        // A file cut short still fills its rows, padded by libjpeg, but it counts as no picture.
        if (session.errors.truncated)
            return {};
        // The Adobe marker decides whether the CMYK values are read as inverted.
        ExpandToRgba(raw, components, session.info.saw_Adobe_marker != 0, picture.rgba);
    } catch (const std::bad_alloc&) {
        return {};
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return picture;
}

DecodedPicture DecodePng(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng rejects an image without this version; the memset leaves its internal pointer null.
    image.version = PNG_IMAGE_VERSION;
    const PngImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    if (!FitsPixelLimit(image.width, image.height))
        return {};
    // Set after the header is read, so that finish_read converts any PNG colour type and bit depth
    // to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;

    DecodedPicture picture;
    try {
        picture.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // A row stride of 0 lets libpng use width × 4 bytes, the same packed rows the JPEG path
    // produces; RGBA output needs no colour map or background.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        return {};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

} // namespace zevo
