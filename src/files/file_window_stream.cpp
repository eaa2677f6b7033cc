/*
 * Makes part of an open file look like a whole file to TagLib, without reads or writes moving the
 * descriptor's own offset. readBlock reads at m_begin plus the window position. length is the
 * fixed end, or the file's size, minus m_begin. Writing calls change nothing.
 */
#include "files/file_window_stream.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zevo {

FileWindowStream::FileWindowStream(int fd, off_t begin, off_t end)
    : m_fd(fd), m_begin(begin), m_end(end)
{
}

TagLib::FileName FileWindowStream::name() const
{
    return "";
}

TagLib::ByteVector FileWindowStream::readBlock(unsigned long length)
{
    // Past the window's end nothing is read. Example: length 100 and position 120 give available
    // 0.
    const long available = std::max(0L, this->length() - m_position);
    const unsigned long wanted =
        std::min<unsigned long>(length, static_cast<unsigned long>(available));
    TagLib::ByteVector data(static_cast<unsigned int>(wanted), '\0');
    unsigned long got = 0;
    while (got < wanted) {
        // Example: begin 512, position 10 and 4 bytes already read give file offset 526.
        const ssize_t n = ::pread(m_fd, data.data() + got, wanted - got,
                                  m_begin + m_position + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        // At end of file or on an error the block shrinks to what arrived, and the position
        // advances only by that.
        if (n <= 0)
            break;
        got += static_cast<unsigned long>(n);
    }
    data.resize(static_cast<unsigned int>(got));
    m_position += static_cast<long>(got);
    return data;
}

void FileWindowStream::writeBlock(const TagLib::ByteVector&) {}

void FileWindowStream::insert(const TagLib::ByteVector&, unsigned long, unsigned long) {}

void FileWindowStream::removeBlock(unsigned long, unsigned long) {}

bool FileWindowStream::readOnly() const
{
    return true;
}

bool FileWindowStream::isOpen() const
{
    return m_fd >= 0;
}

void FileWindowStream::seek(long offset, Position p)
{
    long base = 0;
    if (p == Current)
        base = m_position;
    else if (p == End)
        base = length();
    // Before the start clamps to 0; past the end is allowed and reads empty.
    m_position = std::max(0L, base + offset);
}

long FileWindowStream::tell() const
{
    return m_position;
}

long FileWindowStream::length()
{
    off_t end = m_end;
    // With no fixed end the size is asked on each call, so the window follows a growing file.
    if (end < 0) {
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
            return 0;
        end = info.st_size;
    }
    return static_cast<long>(std::max<off_t>(0, end - m_begin));
}

void FileWindowStream::truncate(long) {}

} // namespace zevo
