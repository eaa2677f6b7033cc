// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/partial_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/held_names.h"
#include "core/song_lock.h"

namespace zevo {
namespace {

// The numbers PartialFile gives: 1 up to this.
constexpr long long kLastPartialNumber = INT_MAX - 1;

// Exactly the names PartialFile makes: a number without leading zeros, within its range.
// Anything else that only looks alike is someone else's.
bool IsPartialFileName(std::string_view name)
{
    const std::string_view prefix = kPartialFilePrefix;
    const std::string_view suffix = kPartialFileSuffix;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix)
        || !name.ends_with(suffix))
        return false;
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size()
           && number <= kLastPartialNumber;
}

// When each folder (by its name) was last cleaned in this run.
std::mutex g_cleanedMutex;
std::map<std::string, std::chrono::steady_clock::time_point> g_cleaned;

} // namespace

PartialFile::PartialFile(const FilePath& folder)
{
    // The next number on any EEXIST, whatever is there (a file of another download, a
    // leftover, a symlink that points nowhere or at itself): names never run out.
    for (long number = 1; number <= kLastPartialNumber; ++number) {
        const FilePath path =
            folder.Join(FilePath(kPartialFilePrefix + std::to_string(number) + kPartialFileSuffix));
        const std::lock_guard scan(FolderScanMutex());
        const int fd =
            ::open(path.CStr(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EINTR) {
            --number;
            continue;
        }
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        // Locked by another run's clean-up, or removed by it before the lock: not ours.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(path, fd)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        m_slot = HoldName(path, fd);
        return;
    }
}

PartialFile::~PartialFile()
{
    if (m_fd < 0)
        return;
    ReleaseName(m_slot);
    ::unlink(m_path.CStr());
    ::close(m_fd);
}

void PartialFile::Keep()
{
    if (m_fd < 0)
        return;
    ReleaseName(m_slot);
    m_slot = -1;
    ::close(m_fd);
    m_fd = -1;
}

HeldFileName::HeldFileName(const FilePath& path, int fd) : m_slot(HoldName(path, fd))
{
}

void HeldFileName::Release()
{
    ReleaseName(m_slot);
    m_slot = -1;
}

void RemoveStalePartialFiles(const FilePath& folder)
{
    const std::lock_guard scan(FolderScanMutex());
    DIR* dir = ::opendir(folder.CStr());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if ((!IsPartialFileName(entry->d_name) && !IsSongLockName(entry->d_name))
            || HeldHere(dirFd, entry->d_name))
            continue;
        // Symlinks and anything but a plain file are not ours. Open for writing: where flock
        // is done with fcntl locks (NFS), an exclusive lock needs it.
        const int fd = ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && StillNamed(dirFd, entry->d_name, fd))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool RemoveStaleFilesIfDue(const FilePath& folder, std::chrono::steady_clock::time_point now)
{
    const std::string key = folder.WithoutTrailingSeparators().Native();
    {
        const std::lock_guard lock(g_cleanedMutex);
        const auto cleaned = g_cleaned.find(key);
        if (cleaned != g_cleaned.end() && now - cleaned->second < kStaleFilesRecheck)
            return false;
        g_cleaned[key] = now;
    }
    RemoveStalePartialFiles(folder);
    return true;
}

void RemoveHeldPartialFiles()
{
    RemoveHeldNames();
}

} // namespace zevo
