// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/song_lock.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/held_names.h"
#include "os/job_threads.h"

namespace zevo {
namespace {

constexpr int kHashDigits = 16;
// How often a waiting download looks at its job's cancel: well within the second a cancel
// may take.
constexpr auto kCancelLook = std::chrono::milliseconds(50);

// The songs this process is downloading, by folder and lock name. Threads of one process
// wait here first: where flock is emulated with per-process locks (NFS) the file lock alone
// would let them all through.
std::mutex g_songsMutex;
std::condition_variable g_songReleased;
std::set<std::string> g_songs;

// The folder's identity rather than its spelling: "/a/b", "/a/b/" and a link to it are
// one folder.
std::string FolderKey(const FilePath& folder)
{
    struct stat info = {};
    if (::stat(folder.CStr(), &info) != 0)
        return folder.WithoutTrailingSeparators().Native();
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// FNV-1a: stable across processes and builds, which std::hash is not promised to be.
std::uint64_t NameHash(std::string_view name)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

enum class FileLock { Locked, Unsupported, Cancelled };

// flock has no time-out: the wait polls, so that the job's cancel is seen.
FileLock LockWaiting(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return FileLock::Locked;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return FileLock::Unsupported;
        if (CurrentJobCancelled())
            return FileLock::Cancelled;
        std::this_thread::sleep_for(kCancelLook);
    }
}

} // namespace

std::string SongLockName(std::string_view songFileName)
{
    char hex[kHashDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(NameHash(songFileName)));
    return kSongLockPrefix + std::string(hex) + kSongLockSuffix;
}

bool IsSongLockName(std::string_view name)
{
    const std::string_view prefix = kSongLockPrefix;
    const std::string_view suffix = kSongLockSuffix;
    if (name.size() != prefix.size() + kHashDigits + suffix.size() || !name.starts_with(prefix)
        || !name.ends_with(suffix))
        return false;
    return name.substr(prefix.size(), kHashDigits).find_first_not_of("0123456789abcdef")
           == std::string_view::npos;
}

SongLock::SongLock(const FilePath& folder, const FilePath& songFile)
{
    // The song's name within the folder, however the folder is spelt.
    const std::string& native = songFile.Native();
    const std::string& prefix = folder.Native();
    const std::string_view name = native.starts_with(prefix + "/")
                                      ? std::string_view(native).substr(prefix.size() + 1)
                                      : std::string_view(native);
    const std::string lockName = SongLockName(name);
    m_path = folder.Join(FilePath(lockName));
    {
        std::unique_lock lock(g_songsMutex);
        const std::string key = FolderKey(folder) + "/" + lockName;
        while (g_songs.contains(key)) {
            if (CurrentJobCancelled()) {
                m_cancelled = true;
                return;
            }
            g_songReleased.wait_for(lock, kCancelLook);
        }
        g_songs.insert(key);
        m_key = key;
    }
    // The holder removes the file before it lets go, and a clean-up may remove one nobody
    // holds: a lock won on a file that no longer has the name is no lock, so try again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = -1;
        int slot = -1;
        {
            const std::lock_guard scan(FolderScanMutex());
            fd =
                ::open(m_path.CStr(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (fd < 0)
                return;
            slot = HoldName(m_path, fd, false);
        }
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ReleaseName(slot);
            ::close(fd);
            return;
        }
        // A file system without locks (ENOLCK): on without, as where no file can be made.
        const FileLock locked = LockWaiting(fd);
        if (locked != FileLock::Locked) {
            m_cancelled = locked == FileLock::Cancelled;
            ReleaseName(slot);
            ::close(fd);
            return;
        }
        if (StillNamed(m_path, fd)) {
            MakeRemovable(slot);
            m_fd = fd;
            m_slot = slot;
            return;
        }
        ReleaseName(slot);
        ::close(fd);
    }
}

SongLock::~SongLock()
{
    if (m_fd >= 0) {
        ReleaseName(m_slot);
        ::unlink(m_path.CStr());
        ::close(m_fd);
    }
    if (m_key.empty())
        return;
    {
        const std::lock_guard lock(g_songsMutex);
        g_songs.erase(m_key);
    }
    g_songReleased.notify_all();
}

} // namespace zevo
