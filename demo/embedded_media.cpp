// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "embedded_media.h"

namespace zevo::demo {

// Searches the compiled-in table linearly for an exact name match. The table's size field is used
// for the copy, so zero bytes survive it.
std::string EmbeddedMedia(std::string_view name)
{
    for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& file = kEmbeddedFiles[i];
        if (name == file.name)
            return std::string(reinterpret_cast<const char*>(file.bytes), file.size);
    }
    return {};
}

} // namespace zevo::demo
