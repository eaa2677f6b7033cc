#include "core/held_names.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace zevo {
namespace {

struct HeldName {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 held, 3 known but not removable
    // The file open under that name, -1 for a name held without one. Once the file has moved
    // on, its name is free for another download at once: the handler removes the name only
    // while it still is this file.
    int fd = -1;
    char path[PATH_MAX];
};
HeldName g_held[256];
// Orders the threads' uses of the table; the signal handler reads it without.
std::mutex g_heldMutex;

} // namespace

int HoldName(const std::string& path, int fd, bool removable)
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
        g_held[slot].state.store(removable ? 2 : 3);
        return slot;
    }
    return -1;
}

void ReleaseName(int slot)
{
    if (slot < 0)
        return;
    const std::lock_guard lock(g_heldMutex);
    g_held[slot].state.store(0);
}

void MakeRemovable(int slot)
{
    if (slot >= 0)
        g_held[slot].state.store(2);
}

bool HeldHere(const std::string& path)
{
    const std::lock_guard lock(g_heldMutex);
    for (HeldName& held : g_held) {
        if (held.state.load() >= 2 && path == held.path)
            return true;
    }
    return false;
}

void RemoveHeldNames()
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

std::mutex& FolderScanMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StillNamed(int dir, const char* name, int fd)
{
    struct stat byName {};
    struct stat open {};
    return ::fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
        && SameFile(byName, open);
}

} // namespace zevo
