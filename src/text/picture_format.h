// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What kind of picture a file's bytes hold, by the signature they start with.

#include <string_view>

namespace zevo {

enum class PictureFormat { Unknown, Jpeg, Png };

// The format announced by the file's signature.
PictureFormat DetectPictureFormat(std::string_view bytes);

} // namespace zevo
