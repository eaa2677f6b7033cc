#pragma once

// A read-only TagLib stream over part of an open file: what lies from `begin` on (up to
// `end`, or the file's end) looks to TagLib like a file of its own. A download that leaves
// room in front of its body is parsed this way without moving a byte.

#include <sys/types.h>

#include <taglib/tiostream.h>

namespace zevo {

class FileWindowStream : public TagLib::IOStream {
public:
    // `fd` stays the caller's and must outlive the stream. `end` < 0: up to the file's end.
    FileWindowStream(int fd, off_t begin, off_t end = -1);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    // Read-only: TagLib's writing calls change nothing.
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0,
                unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override;
    bool isOpen() const override;
    void seek(long offset, Position p = Beginning) override;
    long tell() const override;
    long length() override;
    void truncate(long length) override;

private:
    int m_fd = -1;
    off_t m_begin = 0;
    off_t m_end = -1;
    long m_position = 0;
};

} // namespace zevo
