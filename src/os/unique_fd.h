// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A POSIX file descriptor owned by one scope, and the read and write loops that go with it.

#include <cstddef>

#include <sys/types.h>

namespace zevo {

// Owns one file descriptor; Close reports whether the data reached the file.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    // Closes now; false when there was nothing to close or the close reports a failed write.
    bool Close();

private:
    int m_fd = -1;
};

// Writes all `size` bytes, retrying after signals; false on the first failed write. At the
// file position, or from offset `at` when it is given (0 or more).
bool WriteAll(int fd, const char* data, size_t size, off_t at = -1);

// Reads exactly `size` bytes from offset `at`, retrying after signals; false on a failed
// read or when the file ends before.
bool ReadAllAt(int fd, void* into, size_t size, off_t at);

} // namespace zevo
