// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/file_sync.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "os/unique_fd.h"

namespace zevo {

bool SyncFileData(int fd)
{
    int result = -1;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SyncFolder(const FilePath& folder)
{
    const UniqueFd dir(::open(folder.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return false;
    int result = -1;
    do
        result = ::fsync(dir.Get());
    while (result != 0 && errno == EINTR);
    // Some file systems (and FUSE servers) have no fsync for folders and say so.
    return result == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

void EarlyWriteback::Grown(long long size)
{
    if (size - m_started < kStep)
        return;
    // Only a hint: where the call is missing the final sync does all the work.
    ::sync_file_range(m_fd, m_started, size - m_started, SYNC_FILE_RANGE_WRITE);
    m_started = size;
}

} // namespace zevo
