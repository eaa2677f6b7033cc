// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/held_names.h"
#include "core/partial_file.h"
#include "os/file_sync.h"
#include "os/unique_fd.h"

namespace zevo {
namespace {

// How file systems (network, FUSE) say they cannot do an operation at all.
bool Refused(int error)
{
    return error == EINVAL || error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

bool CopyFileBytes(int from, off_t begin, off_t end, int to)
{
    off_t at = begin;
    while (at < end) {
        const ssize_t n =
            ::copy_file_range(from, &at, to, nullptr, static_cast<size_t>(end - at), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        // File systems that cannot copy between these files: through a buffer.
        char buffer[1 << 16];
        while (at < end) {
            const auto size = static_cast<size_t>(std::min<off_t>(sizeof buffer, end - at));
            if (!ReadAllAt(from, buffer, size, at) || !WriteAll(to, buffer, size))
                return false;
            at += static_cast<off_t>(size);
        }
    }
    return true;
}

bool MoveToClaimedName(const FilePath& oldName, const FilePath& newName)
{
    UniqueFd from(::open(oldName.CStr(), O_RDONLY | O_CLOEXEC));
    struct stat info = {};
    if (from.Get() < 0 || ::fstat(from.Get(), &info) != 0)
        return false;
    // The claim: only a name nobody has is taken, never a symlink's target.
    UniqueFd claim(::open(newName.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          info.st_mode & 07777));
    if (claim.Get() < 0)
        return false;
    // Until the song is whole under it, a signal that ends the program takes the claim
    // along; once it is the song, the name stays.
    HeldFileName held(newName, claim.Get());
    const auto drop = [&](int error) {
        if (StillNamed(newName, claim.Get()))
            ::unlink(newName.CStr());
        // EEXIST says "taken" to the caller; a failure after the claim is none.
        errno = error == EEXIST ? EIO : error;
        return false;
    };
    // Someone put a file of their own over the claim: the name is theirs.
    if (!StillNamed(newName, claim.Get())) {
        errno = EEXIST;
        return false;
    }
    // A plain rename replaces only the empty claim: readers see no song or the whole one.
    if (::rename(oldName.CStr(), newName.CStr()) == 0)
        return true;
    if (!Refused(errno))
        return drop(errno);
    // Not even that: a copy into the claim, synced before it counts.
    if (!CopyFileBytes(from.Get(), 0, info.st_size, claim.Get()) || !SyncFileData(claim.Get())
        || !claim.Close())
        return drop(errno);
    held.Release();
    ::unlink(oldName.CStr());
    return true;
}

} // namespace zevo
