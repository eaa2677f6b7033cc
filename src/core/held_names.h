// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The hidden files this process holds in download folders (partial files, song locks, a
// copy being made under a song's name), in a table a signal handler can read: it may
// neither lock nor allocate. Shared by the pieces that create such files and the clean-up
// that removes those nobody holds.

#include <mutex>

#include <sys/stat.h>

#include "os/file_path.h"

namespace zevo {

// Puts the file open as `fd` under the name `path` into the table. The slot, or -1 when the
// table is full or the name's folder cannot be opened (the file is then left to the next
// run's clean-up). A name held as not `removable` counts for HeldHere but the signal
// clean-up leaves it: a lock file this process only waits for belongs to another.
int HoldName(const FilePath& path, int fd, bool removable = true);
// The name held as not removable is this process's own now.
void MakeRemovable(int slot);
// Takes the slot out of the table (-1: nothing).
void ReleaseName(int slot);
// Whether this process holds the entry `name` of the folder open as `dirFd`, however that
// folder was spelt when the name was held: where flock is emulated with per-process locks
// (NFS), a lock alone would not keep another worker of this process from taking it for
// stale.
bool HeldHere(int dirFd, const char* name);
// Removes every name in the table that still names its file. Async-signal-safe.
void RemoveHeldNames();

// Held by a clean-up pass for as long as it reads a folder, and by a creator between making
// its file and putting it into the table: a pass never finds a file of this process that is
// not in the table yet.
std::mutex& FolderScanMutex();

bool SameFile(const struct stat& a, const struct stat& b);
// Whether `name` (in the folder open as `dir`) is still the file open as `fd`.
bool StillNamed(int dir, const char* name, int fd);
// Whether `path` is still the file open as `fd`.
bool StillNamed(const FilePath& path, int fd);

} // namespace zevo
