// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/unique_fd.h"

#include <cerrno>

#include <unistd.h>

namespace zevo {

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UniqueFd::Close()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::close(fd) == 0;
}

namespace {

// Runs `transfer(done, left)`, a read or write of the `left` bytes after the first `done`,
// until all `size` bytes are through, retrying after signals; false on the first failure
// or on a transfer of nothing (the end of the file, or a device that takes no more).
template <typename Transfer> bool TransferAll(size_t size, Transfer transfer)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteAll(int fd, const char* data, size_t size, off_t at)
{
    return TransferAll(size, [&](size_t done, size_t left) {
        return at < 0 ? ::write(fd, data + done, left)
                      : ::pwrite(fd, data + done, left, at + static_cast<off_t>(done));
    });
}

bool ReadAllAt(int fd, void* into, size_t size, off_t at)
{
    auto* bytes = static_cast<char*>(into);
    return TransferAll(size, [&](size_t done, size_t left) {
        return ::pread(fd, bytes + done, left, at + static_cast<off_t>(done));
    });
}

} // namespace zevo
