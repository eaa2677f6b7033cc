// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Copies between files, and the move for file systems that can neither rename without
// replacing nor link.

#include <sys/types.h>

#include "os/file_path.h"

namespace zevo {

// Appends bytes [begin, end) of `from` to `to` at its position, in the kernel where it can.
bool CopyFileBytes(int from, off_t begin, off_t end, int to);

// Moves `oldName` to `newName` without ever replacing anything there, not even a symlink,
// where no-replace renames and links are missing: `newName` is claimed by creating it
// exclusively (empty), then `oldName` is renamed over that claim with a plain rename (while
// the claim is still this call's); where even that is refused, `oldName` is copied into the
// claim, the copy synced, and `oldName` removed. On failure the claim is removed again,
// `oldName` stays, and errno tells why (EEXIST: the name is taken). The caller syncs
// `oldName`'s data before and the folder after.
bool MoveToClaimedName(const FilePath& oldName, const FilePath& newName);

} // namespace zevo
