#include "core/system_runtime.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include <glib.h>
#include <unistd.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo {
namespace {

Text WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return TextFromFileSystemName(path);
}

// A folder of the user's folder list (~/.config/user-dirs.dirs), else $HOME/<fallback>,
// the way desktop environments and Qt read it.
std::string UserFolder(GUserDirectory directory, const char* fallback)
{
    if (const char* listed = g_get_user_special_dir(directory); listed && *listed)
        return listed;
    return std::string(g_get_home_dir()) + "/" + fallback;
}

bool IsDirectory(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

} // namespace

SystemRuntime::SystemRuntime()
    : m_liveWorkers(std::make_shared<std::atomic<int>>(0))
{
}

void SystemRuntime::StartThread(std::function<void()> routine)
{
    // The count lives apart from the runtime: detached workers may outlast it.
    std::shared_ptr<std::atomic<int>> live = m_liveWorkers;
    live->fetch_add(1);
    std::thread([live, routine = std::move(routine)] {
        struct Leave {
            std::shared_ptr<std::atomic<int>> live;
            ~Leave() { live->fetch_sub(1); }
        } leave{live};
        if (routine)
            routine();
    }).detach();
}

int SystemRuntime::LiveWorkers() const
{
    return m_liveWorkers->load();
}

Bytes SystemRuntime::HttpReadFile(const Text& address)
{
    return zevo::HttpReadFile(address);
}

Bytes SystemRuntime::HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds)
{
    return zevo::HttpReadBoundedFile(address, maxBytes, maxSeconds);
}

DownloadOutcome SystemRuntime::DownloadToFile(const Text& address, int fd,
                                              const DownloadProgress& progress)
{
    return DownloadIntoFile(address, fd, progress);
}

bool SystemRuntime::FileExists(const Text& name)
{
    return PathExistsOnDisk(FileSystemName(name));
}

bool SystemRuntime::WriteFile(const Text& name, const Bytes& bytes)
{
    return WriteWholeFile(FileSystemName(name), bytes);
}

bool SystemRuntime::RenameFile(const Text& oldName, const Text& newName)
{
    return RenameNoReplace(FileSystemName(oldName), FileSystemName(newName));
}

Text SystemRuntime::IniRead(const Text& file, const Text& section, const Text& key,
                            const Text& defaultValue)
{
    return ReadIniValue(FileSystemName(file), section, key, defaultValue);
}

bool SystemRuntime::IniWrite(const Text& file, const Text& section, const Text& key,
                             const Text& value)
{
    return WriteIniValue(FileSystemName(file), section, key, value);
}

Text SystemRuntime::ProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return WithoutTrailingSlashes(exe.parent_path().string());
}

bool SystemRuntime::ProgramDirectoryWritable()
{
    return IsPortableProgramDirectory(ProgramDirectory());
}

bool IsPortableProgramDirectory(const Text& directory)
{
    const std::string dir = FileSystemName(directory);
    return !dir.empty() && ::access(dir.c_str(), W_OK) == 0 && !dir.starts_with("/usr/");
}

Text SystemRuntime::ConfigDirectory()
{
    return WithoutTrailingSlashes(g_get_user_config_dir());
}

Text SystemRuntime::UserDownloadFolder()
{
    for (const auto& [directory, fallback] :
         {std::pair{G_USER_DIRECTORY_MUSIC, "Music"}, std::pair{G_USER_DIRECTORY_DOWNLOAD, "Downloads"}}) {
        const std::string dir = UserFolder(directory, fallback);
        if (IsDirectory(dir))
            return WithoutTrailingSlashes(dir);
    }
    return WithoutTrailingSlashes(g_get_home_dir());
}

Text SystemRuntime::DesktopDirectory()
{
    std::string dir = UserFolder(G_USER_DIRECTORY_DESKTOP, "Desktop");
    if (dir.empty())
        return {};
    if (dir.back() != '/')
        dir += '/';
    return TextFromFileSystemName(dir);
}

} // namespace zevo
