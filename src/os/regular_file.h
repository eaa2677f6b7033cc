// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A small file read whole, only when it is a regular file of bounded size: what a user's
// machine may put at a name we read (a FIFO, a device, a link to /dev/zero, a huge file)
// neither blocks nor fills the memory.

#include <cstddef>
#include <string>

#include "os/file_path.h"

namespace zevo {

enum class FileRead { Read, Missing, NotRegular, TooLarge, Failed };
enum class Links { Follow, DoNotFollow };

// Reads `file`, a regular file of at most `maxBytes`, into `content` (empty unless Read).
// Opened without waiting (a FIFO would wait for a writer for ever) and checked on the open
// file, so the file checked is the file read. Links::DoNotFollow reads the name itself,
// never through a link: Failed with ELOOP in `error` then says it is one.
FileRead ReadRegularFile(const FilePath& file, size_t maxBytes, Links links, std::string& content,
                         int& error);

} // namespace zevo
