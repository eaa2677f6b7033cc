// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/unique_fd.h"

namespace zevo {

FileRead ReadRegularFile(const FilePath& file, size_t maxBytes, Links links, std::string& content,
                         int& error)
{
    content.clear();
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; O_NOCTTY keeps a terminal
    // opened here from becoming the controlling terminal.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Follow ? 0 : O_NOFOLLOW);
    const UniqueFd fd(::open(file.CStr(), flags));
    if (fd.Get() < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return FileRead::Missing;
        return error == ENXIO ? FileRead::NotRegular : FileRead::Failed; // ENXIO: a socket
    }
    struct stat info = {};
    if (::fstat(fd.Get(), &info) != 0) {
        error = errno;
        return FileRead::Failed;
    }
    // Here and for TooLarge, `error` is left as the caller set it.
    if (!S_ISREG(info.st_mode))
        return FileRead::NotRegular;
    if (info.st_size > static_cast<off_t>(maxBytes))
        return FileRead::TooLarge;
    // One byte more than the bound tells a file that grew past it since the check.
    content.resize(maxBytes + 1);
    size_t size = 0;
    // Reads until end of file or until maxBytes + 1 bytes are in; a short read simply continues
    // and EINTR retries the same read.
    while (size < content.size()) {
        const ssize_t n = ::read(fd.Get(), content.data() + size, content.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            content.clear();
            return FileRead::Failed;
        }
        if (n == 0)
            break;
        size += static_cast<size_t>(n);
    }
    content.resize(size);
    // For example, with maxBytes 100 and a file that grew from 90 to 150 bytes after fstat, 101
    // bytes are read, so the result is TooLarge.
    if (size > maxBytes) {
        content.clear();
        return FileRead::TooLarge;
    }
    return FileRead::Read;
}

} // namespace zevo
