// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/system_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <glib.h>
#include <unistd.h>

#include "os/job_threads.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo {
namespace {

// A folder of the user's folder list (~/.config/user-dirs.dirs), else $HOME/<fallback>,
// the way desktop environments and Qt read it.
FilePath UserFolder(GUserDirectory directory, const char* fallback)
{
    // An unset or empty entry falls through to the fallback under the home folder, such as
    // $HOME/Downloads.
    if (const char* listed = g_get_user_special_dir(directory); listed && *listed)
        return FilePath(listed);
    return FilePath(g_get_home_dir()).Join(FilePath(fallback));
}

bool IsDirectory(const FilePath& path)
{
    // Any error counts as no folder instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_directory(path.Native(), ignored);
}

} // namespace

int LocalSystem::LiveWorkers() const
{
    // Counts the job threads of the whole process, not only those this object started.
    return JobThreads::LiveInProcess();
}

Bytes LocalSystem::HttpReadFile(const Text& address)
{
    return zevo::HttpReadFile(address);
}

Bytes LocalSystem::HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds)
{
    return zevo::HttpReadBoundedFile(address, maxBytes, maxSeconds);
}

DownloadOutcome LocalSystem::DownloadToFile(const Text& address, int fd,
                                            const DownloadProgress& progress,
                                            const ReconnectNotice& reconnecting)
{
    // The song limits are copied and only the reconnect notice is replaced, so each call passes
    // its own notice.
    DownloadLimits limits = SongDownloadLimits();
    limits.onReconnect = reconnecting;
    return DownloadIntoFile(address, fd, progress, limits);
}

FilePath LocalSystem::ProgramDirectory()
{
    std::error_code error;
    // /proc/self/exe links to the running executable; an unreadable link gives an empty path.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return FilePath(exe.parent_path().string()).WithoutTrailingSeparators();
}

bool LocalSystem::ProgramIsPortable()
{
    return IsPortableProgramDirectory(ProgramDirectory());
}

bool IsPortableProgramDirectory(const FilePath& directory)
{
    // An empty directory is never portable; write access is tested for the calling user.
    return !directory.IsEmpty() && ::access(directory.CStr(), W_OK) == 0
           && !directory.Native().starts_with("/usr/");
}

FilePath LocalSystem::ConfigDirectory()
{
    return FilePath(g_get_user_config_dir()).WithoutTrailingSeparators();
}

FilePath LocalSystem::UserDownloadFolder()
{
    // Music is tried before Downloads, and the first that exists as a folder wins; otherwise the
    // home folder is used.
    for (const auto& [directory, fallback] : {std::pair{G_USER_DIRECTORY_MUSIC, "Music"},
                                              std::pair{G_USER_DIRECTORY_DOWNLOAD, "Downloads"}}) {
        const FilePath dir = UserFolder(directory, fallback);
        if (IsDirectory(dir))
            return dir.WithoutTrailingSeparators();
    }
    return FilePath(g_get_home_dir()).WithoutTrailingSeparators();
}

FilePath LocalSystem::DesktopDirectory()
{
    // Unlike the other folders this one ends with a separator.
    return UserFolder(G_USER_DIRECTORY_DESKTOP, "Desktop").WithTrailingSeparator();
}

} // namespace zevo
