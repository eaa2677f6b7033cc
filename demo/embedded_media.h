// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The demo's audio and pictures, compiled into the executable from demo/media.

#include <cstddef>
#include <string>
#include <string_view>

namespace zevo::demo {

struct EmbeddedFile {
    const char* name; // the file name in demo/media
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// The bytes of the embedded file `name`; empty when there is none.
std::string EmbeddedMedia(std::string_view name);

} // namespace zevo::demo
