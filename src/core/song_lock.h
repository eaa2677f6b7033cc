// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One song, one transfer: a download holds the lock of its song's file name for as long as
// it checks, fetches and stores that song, so a second download of the same song (by this
// or another zevo or zevo-cli process) waits and then finds the song there. The lock is a
// hidden file in the download folder, ".zevo-song-<hash of the song's name>.lock", locked
// with flock and removed by its holder before it lets go; one left by a killed run is
// unlocked and goes with the clean-up of stale partial files.

#include <string>
#include <string_view>

#include "os/file_path.h"

namespace zevo {

inline constexpr char kSongLockPrefix[] = ".zevo-song-";
inline constexpr char kSongLockSuffix[] = ".lock";

class SongLock {
public:
    // Waits until no other download holds the lock of `songFile` (a name inside `folder`),
    // then holds it. Where the folder takes no lock file (read-only, another user's lock
    // file) the download goes on without: Held() is false, and the no-replace move still
    // keeps every stored song. On a job's thread the wait ends with the job's cancel:
    // Cancelled() is true then, and nothing is held.
    SongLock(const FilePath& folder, const FilePath& songFile);
    ~SongLock();
    SongLock(const SongLock&) = delete;
    SongLock& operator=(const SongLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    bool Cancelled() const { return m_cancelled; }
    const FilePath& Path() const { return m_path; }

private:
    std::string m_key;
    FilePath m_path;
    int m_fd = -1;
    int m_slot = -1;
    bool m_cancelled = false;
};

// The lock file's name for a song file's name in its folder.
std::string SongLockName(std::string_view songFileName);
// Whether `name` is one SongLockName makes.
bool IsSongLockName(std::string_view name);

} // namespace zevo
