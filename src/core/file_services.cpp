// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/file_services.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/file_copy.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zevo {

bool PathExists(const FilePath& name)
{
    if (name.IsEmpty())
        return false;
    struct stat info = {};
    return ::stat(name.CStr(), &info) == 0;
}

bool RenameNoReplace(const FilePath& oldName, const FilePath& newName)
{
    if (oldName.IsEmpty() || newName.IsEmpty())
        return false;
    // How file systems (network, FUSE) say they cannot do an operation at all.
    const auto refused = [] {
        return errno == EINVAL || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP;
    };
    if (::syscall(SYS_renameat2, AT_FDCWD, oldName.CStr(), AT_FDCWD, newName.CStr(),
                  RENAME_NOREPLACE)
        == 0)
        return true;
    if (!refused())
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists, so
    // the existing file can never be lost; then drop the old name.
    if (::link(oldName.CStr(), newName.CStr()) == 0) {
        ::unlink(oldName.CStr());
        return true;
    }
    if (!refused())
        return false;
    // Neither: into a file created exclusively under the new name.
    return MoveToClaimedName(oldName, newName);
}

bool NameTaken(const FilePath& name)
{
    struct stat info = {};
    return !name.IsEmpty() && ::lstat(name.CStr(), &info) == 0;
}

} // namespace zevo
