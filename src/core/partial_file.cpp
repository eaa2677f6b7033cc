#include "core/partial_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo {
namespace {

// The names of the partial files this process holds, for a signal handler to remove. A
// fixed table of lock-free slots: the handler may neither lock nor allocate. A file that
// finds no slot is left to the next run's clean-up.
struct HeldName {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 held
    // The partial file open under that name, -1 for a name held without one. Once the file
    // has moved on, its name is free for another download at once: the handler removes
    // the name only while it still is this file.
    int fd = -1;
    char path[PATH_MAX];
};
HeldName g_held[256];
// Orders the threads' uses of the table; the signal handler reads it without.
std::mutex g_heldMutex;

int HoldName(const std::string& path, int fd)
{
    if (path.size() >= PATH_MAX)
        return -1;
    const std::lock_guard lock(g_heldMutex);
    for (int slot = 0; slot < static_cast<int>(std::size(g_held)); ++slot) {
        int expected = 0;
        if (!g_held[slot].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_held[slot].path, path.c_str(), path.size() + 1);
        g_held[slot].fd = fd;
        g_held[slot].state.store(2);
        return slot;
    }
    return -1;
}

// Whether this process holds `path`: where flock is emulated with per-process locks (NFS),
// the lock alone would not keep another worker of this process from taking it for stale.
bool HeldHere(const std::string& path)
{
    const std::lock_guard lock(g_heldMutex);
    for (HeldName& held : g_held) {
        if (held.state.load() == 2 && path == held.path)
            return true;
    }
    return false;
}

void ReleaseName(int slot)
{
    if (slot < 0)
        return;
    const std::lock_guard lock(g_heldMutex);
    g_held[slot].state.store(0);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` is still the file open as `fd`: a clean-up of another run may have taken
// it between its creation and its lock.
bool StillNamed(int dir, const char* name, int fd)
{
    struct stat byName {};
    struct stat open {};
    return ::fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
        && SameFile(byName, open);
}

bool IsPartialFileName(std::string_view name)
{
    const std::string_view prefix = kPartialFilePrefix;
    const std::string_view suffix = kPartialFileSuffix;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix)
        || !name.ends_with(suffix))
        return false;
    const std::string_view number =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

PartialFile::PartialFile(const std::string& folder)
{
    // The next number on any EEXIST, whatever is there (a file of another download, a
    // leftover, a symlink that points nowhere or at itself): names never run out.
    for (long number = 1; number < INT_MAX; ++number) {
        const std::string path = folder + "/" + kPartialFilePrefix + std::to_string(number)
            + kPartialFileSuffix;
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EINTR) {
            --number;
            continue;
        }
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        // Locked by another run's clean-up, or removed by it before the lock: not ours.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(AT_FDCWD, path.c_str(), fd)) {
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
    ::unlink(m_path.c_str());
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

HeldFileName::HeldFileName(const std::string& path)
    : m_slot(HoldName(path, -1))
{
}

void HeldFileName::Release()
{
    ReleaseName(m_slot);
    m_slot = -1;
}

void RemoveStalePartialFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsPartialFileName(entry->d_name) || HeldHere(folder + "/" + entry->d_name))
            continue;
        // Symlinks and anything but a plain file are not ours. Open for writing: where flock
        // is done with fcntl locks (NFS), an exclusive lock needs it.
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && StillNamed(dirFd, entry->d_name, fd))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void RemoveHeldPartialFiles()
{
    for (HeldName& held : g_held) {
        if (held.state.load() != 2)
            continue;
        struct stat open {};
        struct stat named {};
        if (held.fd >= 0
            && (::fstat(held.fd, &open) != 0 || ::lstat(held.path, &named) != 0
                || !SameFile(open, named)))
            continue;
        ::unlink(held.path);
    }
}

} // namespace zevo
