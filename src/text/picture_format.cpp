// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/picture_format.h"

namespace zevo {

PictureFormat DetectPictureFormat(std::string_view bytes)
{
    // starts_with compares the literal's bytes, so input shorter than a signature never matches
    // it.
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (bytes.starts_with("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    // Everything else, including empty input, is reported as Unknown.
    return PictureFormat::Unknown;
}

} // namespace zevo
