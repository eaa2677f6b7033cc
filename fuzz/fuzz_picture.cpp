// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Artist pictures come from the service: any bytes must give a picture or an empty one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zevo::DecodedPicture picture = zevo::DecodePicture(bytes);
    if (!picture.IsEmpty() && picture.rgba.size() != size_t(picture.width) * picture.height * 4)
        __builtin_trap();
    zevo::DecodeJpeg(bytes);
    zevo::DecodePng(bytes);
    return 0;
}
