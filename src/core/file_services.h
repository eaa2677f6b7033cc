// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// File operations over POSIX. They are plain calls, not services: tests run them on real
// (temporary) folders.

#include "os/file_path.h"

namespace zevo {

// True when a file or folder of that name exists.
bool PathExists(const FilePath& name);
// True when an entry of that name is there, whatever it is: also a symlink that points
// nowhere or at itself, which no file can be created or moved over either.
bool NameTaken(const FilePath& name);
// Moves the file; false when the new name exists (errno EEXIST), is invalid or its folder is
// missing. Never replaces an existing file, not even one that appears during the call.
// Where the file system can neither rename without replacing nor link, the new name is
// claimed by a file created exclusively and the file moved over that claim or copied into
// it (MoveToClaimedName). For a move that must survive a crash the caller syncs the file's
// data before and the folder after (os/file_sync.h).
bool RenameNoReplace(const FilePath& oldName, const FilePath& newName);

} // namespace zevo
