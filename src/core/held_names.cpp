// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/held_names.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace zevo {
namespace {

// A held name is its folder, open, and its last part: a few hundred bytes however deep the
// folder lies, and the handler reaches the name through the folder it was made in even
// when a folder on the way has been renamed since.
struct HeldName {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 held, 3 known but not removable
    // The file open under that name. Once the file has moved on, its name is free for
    // another download at once: the handler removes the name only while it still is this
    // file.
    int fd = -1;
    int folder = -1; // O_PATH: names the folder, reads nothing
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    char name[NAME_MAX + 1];
};
HeldName g_held[256];
// Orders the threads' uses of the table; the signal handler reads it without.
std::mutex g_heldMutex;

} // namespace

int HoldName(const FilePath& path, int fd, bool removable)
{
    const std::string name = path.LastName().Native();
    if (name.empty() || name.size() > NAME_MAX || fd < 0)
        return -1;
    const FilePath parent = path.Parent();
    const int folder =
        ::open(parent.IsEmpty() ? "." : parent.CStr(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat folderInfo = {};
    if (folder < 0 || ::fstat(folder, &folderInfo) != 0) {
        if (folder >= 0)
            ::close(folder);
        return -1;
    }
    const std::lock_guard lock(g_heldMutex);
    for (int slot = 0; slot < static_cast<int>(std::size(g_held)); ++slot) {
        HeldName& held = g_held[slot];
        int expected = 0;
        if (!held.state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(held.name, name.c_str(), name.size() + 1);
        held.fd = fd;
        held.folder = folder;
        held.folderDevice = folderInfo.st_dev;
        held.folderInode = folderInfo.st_ino;
        held.state.store(removable ? 2 : 3);
        return slot;
    }
    ::close(folder);
    return -1;
}

void ReleaseName(int slot)
{
    if (slot < 0)
        return;
    const std::lock_guard lock(g_heldMutex);
    HeldName& held = g_held[slot];
    const int folder = held.folder;
    held.state.store(0);
    ::close(folder);
}

void MakeRemovable(int slot)
{
    if (slot >= 0)
        g_held[slot].state.store(2);
}

bool HeldHere(int dirFd, const char* name)
{
    struct stat folder = {};
    if (::fstat(dirFd, &folder) != 0)
        return false;
    const std::lock_guard lock(g_heldMutex);
    for (const HeldName& held : g_held) {
        if (held.state.load() >= 2 && held.folderDevice == folder.st_dev
            && held.folderInode == folder.st_ino && std::strcmp(held.name, name) == 0)
            return true;
    }
    return false;
}

void RemoveHeldNames()
{
    for (HeldName& held : g_held) {
        if (held.state.load() == 2 && StillNamed(held.folder, held.name, held.fd))
            ::unlinkat(held.folder, held.name, 0);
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
    struct stat byName = {};
    struct stat open = {};
    return ::fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
           && SameFile(byName, open);
}

bool StillNamed(const FilePath& path, int fd)
{
    return StillNamed(AT_FDCWD, path.CStr(), fd);
}

} // namespace zevo
