#include "core/file_copy.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/partial_file.h"
#include "os/unique_fd.h"

namespace zevo {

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
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL
                       && errno != EOPNOTSUPP))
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

bool CopyToNewName(const std::string& oldName, const std::string& newName)
{
    UniqueFd from(::open(oldName.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (from.Get() < 0 || ::fstat(from.Get(), &info) != 0)
        return false;
    UniqueFd to(::open(newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       info.st_mode & 07777));
    if (to.Get() < 0)
        return false;
    // Until the copy is whole, a signal that ends the program takes it along.
    HeldFileName held(newName);
    if (!CopyFileBytes(from.Get(), 0, info.st_size, to.Get()) || !to.Close()) {
        const int error = errno;
        ::unlink(newName.c_str());
        errno = error == EEXIST ? EIO : error;
        return false;
    }
    held.Release();
    ::unlink(oldName.c_str());
    return true;
}

} // namespace zevo
