#include "web/unique_fd.h"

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

bool WriteAll(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        if (at >= 0)
            at += n;
    }
    return true;
}

} // namespace zevo
