// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Making written data and new names durable: what a power cut or a kernel crash may
// otherwise take back after the program has said "stored".

#include "os/file_path.h"

namespace zevo {

// Writes the file's data (and the size needed to read it) to the device; false when the
// device reports a failure (EIO, ENOSPC on a thin or network volume).
bool SyncFileData(int fd);

// Makes the folder's entries durable: a file created, renamed or linked in it keeps its
// name after a crash. False on a failure the device reports; true where the file system
// cannot sync a folder at all (it then has no such crash window to close).
bool SyncFolder(const FilePath& folder);

// Starts writing a file that grows towards the device while it grows, so the sync at its end
// has little left to wait for: a download over a network is slower than any disk.
class EarlyWriteback {
public:
    explicit EarlyWriteback(int fd) : m_fd(fd) {}
    // The file holds `size` bytes now; every kStep of them go to the device without waiting.
    void Grown(long long size);

    static constexpr long long kStep = 1 << 20;

private:
    int m_fd;
    long long m_started = 0;
};

} // namespace zevo
