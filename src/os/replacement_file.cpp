// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/replacement_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file_sync.h"

namespace zevo {
namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLetters = 6;
constexpr int kAttempts = 100;

// Random bytes for a name. Where getrandom is missing (old kernels, some sandboxes) or has
// no entropy yet, the clock, the process and a counter stand in: the name is then only
// harder to guess, and O_EXCL keeps it safe either way.
void FillRandom(unsigned char* bytes, size_t size)
{
    ssize_t got = -1;
    do
        got = ::getrandom(bytes, size, GRND_NONBLOCK);
    while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(size))
        return;
    static std::atomic<std::uint64_t> calls{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 generator(static_cast<std::uint64_t>(now)
                              ^ (static_cast<std::uint64_t>(::getpid()) << 40)
                              ^ (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL));
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(generator());
}

// Opens a new file named `stem` and random letters, exclusively: O_EXCL also refuses a
// symlink planted under the name. mkostemp would do, but it fixes the mode at 0600.
int CreateUniqueFile(const std::string& stem, mode_t mode, FilePath& name)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        unsigned char random[kRandomLetters];
        FillRandom(random, sizeof random);
        std::string native = stem;
        for (const unsigned char byte : random)
            native += kNameLetters[byte % (sizeof kNameLetters - 1)];
        name = FilePath(std::move(native));
        const int fd = ::open(name.CStr(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The folder part of `path` with its trailing "/", or empty for a name without one.
std::string FolderPrefixOf(const FilePath& path)
{
    const size_t slash = path.Native().rfind('/');
    return slash == std::string::npos ? std::string() : path.Native().substr(0, slash + 1);
}

// The folder that holds `path`, "." for a name without one.
FilePath FolderOf(const FilePath& path)
{
    const FilePath folder = path.Parent();
    return folder.IsEmpty() ? FilePath(".") : folder;
}

} // namespace

ReplacementFile::ReplacementFile(const FilePath& target, const char* prefix, mode_t mode)
    : m_target(target), m_fd(CreateUniqueFile(FolderPrefixOf(target) + prefix, mode, m_name))
{
    struct stat info = {};
    if (m_fd.Get() >= 0 && ::stat(target.CStr(), &info) == 0
        && ::fchmod(m_fd.Get(), info.st_mode & 07777) != 0) {
        m_fd.Close();
        ::unlink(m_name.CStr());
    }
    if (m_fd.Get() < 0)
        m_name = FilePath();
}

ReplacementFile::~ReplacementFile()
{
    m_fd.Close();
    if (!m_replaced && !m_name.IsEmpty())
        ::unlink(m_name.CStr());
}

bool ReplacementFile::Replace()
{
    if (m_name.IsEmpty())
        return false;
    // The new content reaches the device before its name does: after a power cut the target
    // is the old file or the whole new one, never an empty one.
    if (!SyncFileData(m_fd.Get()))
        return false;
    m_replaced = m_fd.Close() && ::rename(m_name.CStr(), m_target.CStr()) == 0;
    // Then the rename itself; if that sync fails the new content is in place but may not
    // survive a crash, which is no success either.
    return m_replaced && SyncFolder(FolderOf(m_target));
}

} // namespace zevo
