// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The hidden file a download is written into before it gets a song's name,
// ".zevo-download-N.part" in the download folder. Its owner holds a lock on it (flock) for
// as long as it lives, so a partial file nobody holds is the leftover of a run that was
// killed or closed, and may go.

#include <chrono>

#include "os/file_path.h"

namespace zevo {

inline constexpr char kPartialFilePrefix[] = ".zevo-download-";
inline constexpr char kPartialFileSuffix[] = ".part";

// One partial file, created empty and locked under the first number whose name is free.
// Removed again when it goes out of scope, unless Keep() was called.
class PartialFile {
public:
    // Check Valid(): false when the folder takes no new file.
    explicit PartialFile(const FilePath& folder);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // Open for reading and writing.
    int Fd() const { return m_fd; }
    const FilePath& Path() const { return m_path; }
    // The file went on to a name of its own: it is no longer removed, and the lock goes.
    void Keep();

private:
    int m_fd = -1;
    int m_slot = -1;
    FilePath m_path;
};

// Puts a file that is being written under a name of its own (a claim or copy where renames
// are missing) among the files RemoveHeldPartialFiles removes, until Release() or the end of
// its scope: cut off, it must not pass for the whole song. Only for a file this process
// created exclusively and holds open as `fd`: the name goes only while it is still that file.
class HeldFileName {
public:
    HeldFileName(const FilePath& path, int fd);
    ~HeldFileName() { Release(); }
    HeldFileName(const HeldFileName&) = delete;
    HeldFileName& operator=(const HeldFileName&) = delete;

    void Release();

private:
    int m_slot = -1;
};

// Removes the partial files and song locks (core/song_lock.h) in `folder` that no running
// process holds: exactly the names those make, plain files only.
void RemoveStalePartialFiles(const FilePath& folder);

// A folder is cleaned at the first download into it in a run, and again only when its last
// clean is this old: leftovers come only from runs that were killed, and a folder of many
// thousand songs (on a network file system, say) should not be read at every download.
inline constexpr std::chrono::minutes kStaleFilesRecheck{60};

// RemoveStalePartialFiles, when `folder` was not cleaned in this run within
// kStaleFilesRecheck before `now`; true when it ran.
bool RemoveStaleFilesIfDue(const FilePath& folder, std::chrono::steady_clock::time_point now =
                                                       std::chrono::steady_clock::now());

// Removes every partial file, song lock and cut-off copy this process holds now.
// Async-signal-safe: for a handler of the signals that end the process.
void RemoveHeldPartialFiles();

} // namespace zevo
