// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/system_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo {
namespace {

// A folder of the user's folder list (~/.config/user-dirs.dirs), else $HOME/<fallback>,
// the way desktop environments and Qt read it.
FilePath UserFolder(GUserDirectory directory, const char* fallback)
{
    if (const char* listed = g_get_user_special_dir(directory); listed && *listed)
        return FilePath(listed);
    return FilePath(g_get_home_dir()).Join(FilePath(fallback));
}

bool IsDirectory(const FilePath& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path.Native(), ignored);
}

// Workers yield the processor to the GUI thread: with many resolutions and downloads under
// way, a worker at the GUI thread's own priority can keep it waiting for tens of
// milliseconds. Network and disk waits are not slowed by this.
constexpr int kWorkerNicenessAboveGui = 10;
constexpr int kLowestNiceness = 19;

void LowerCurrentThreadPriority()
{
    // On Linux the niceness belongs to the thread named by its id, not to the process. The
    // GUI thread is the main one, whose id is the process's; a program started with `nice`
    // has it raised already, so the workers go that much further.
    const int gui = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    const int wanted = std::min(gui + kWorkerNicenessAboveGui, kLowestNiceness);
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (current < wanted)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), wanted);
}

} // namespace

LocalSystem::LocalSystem() : m_liveWorkers(std::make_shared<std::atomic<int>>(0))
{
}

void LocalSystem::StartThread(std::function<void()> routine)
{
    // The count lives apart from the services: detached workers may outlast them.
    std::shared_ptr<std::atomic<int>> live = m_liveWorkers;
    live->fetch_add(1);
    std::thread([live, routine = std::move(routine)] {
        struct Leave {
            std::shared_ptr<std::atomic<int>> live;
            ~Leave() { live->fetch_sub(1); }
        } leave{live};
        LowerCurrentThreadPriority();
        if (routine)
            routine();
    }).detach();
}

int LocalSystem::LiveWorkers() const
{
    return m_liveWorkers->load();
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
    DownloadLimits limits = SongDownloadLimits();
    limits.onReconnect = reconnecting;
    return DownloadIntoFile(address, fd, progress, limits);
}

FilePath LocalSystem::ProgramDirectory()
{
    std::error_code error;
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
    return !directory.IsEmpty() && ::access(directory.CStr(), W_OK) == 0
           && !directory.Native().starts_with("/usr/");
}

FilePath LocalSystem::ConfigDirectory()
{
    return FilePath(g_get_user_config_dir()).WithoutTrailingSeparators();
}

FilePath LocalSystem::UserDownloadFolder()
{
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
    return UserFolder(G_USER_DIRECTORY_DESKTOP, "Desktop").WithTrailingSeparator();
}

} // namespace zevo
