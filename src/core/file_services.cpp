#include "core/file_services.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/file_copy.h"
#include "os/unique_fd.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zevo {

bool PathExists(const std::string& name)
{
    if (name.empty())
        return false;
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0;
}

bool WriteWholeFile(const std::string& name, const Bytes& bytes)
{
    if (name.empty())
        return false;
    UniqueFd file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        return false;
    const bool written = WriteAll(file.Get(), bytes.data(), bytes.size());
    return file.Close() && written;
}

bool RenameNoReplace(const std::string& oldName, const std::string& newName)
{
    if (oldName.empty() || newName.empty())
        return false;
    // How file systems (network, FUSE) say they cannot do an operation at all.
    const auto refused = [] {
        return errno == EINVAL || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP;
    };
    if (::syscall(SYS_renameat2, AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(),
                  RENAME_NOREPLACE) == 0)
        return true;
    if (!refused())
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists, so
    // the existing file can never be lost; then drop the old name.
    if (::link(oldName.c_str(), newName.c_str()) == 0) {
        ::unlink(oldName.c_str());
        return true;
    }
    if (!refused())
        return false;
    // Neither: into a file created exclusively under the new name.
    return MoveToClaimedName(oldName, newName);
}

bool NameTaken(const std::string& name)
{
    struct stat info {};
    return !name.empty() && ::lstat(name.c_str(), &info) == 0;
}

} // namespace zevo
