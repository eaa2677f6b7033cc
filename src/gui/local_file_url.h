// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A file: address for a file-system name, every byte of it kept.

#include <QUrl>

#include "os/file_path.h"

namespace zevo {

// The absolute name's bytes percent-encoded ("/" kept), so a name that is no UTF-8 still
// names the same file.
QUrl LocalFileUrl(const FilePath& path);

} // namespace zevo
