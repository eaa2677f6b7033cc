/*
 * Implements the toolkit-free runtime services on Linux by handing each file, settings and HTTP
 * call to the core helpers, and by finding the program's, the settings' and the user's folders
 * through /proc and GLib. Worker threads are detached; a counter shared with every thread rises
 * before each one starts and falls when its routine ends, and LiveWorkers reads it. Folder lookups
 * read the user's folder list first and fall back to a name under the home folder.
 */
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

// A folder of the user's folder list (~/.config/user-dirs.dirs), else $HOME/<fallback>,
// the way desktop environments and Qt read it.
std::string UserFolder(GUserDirectory directory, const char* fallback)
{
    // An unset or empty entry falls through to the fallback, such as $HOME/Music.
    if (const char* listed = g_get_user_special_dir(directory); listed && *listed)
        return listed;
    return std::string(g_get_home_dir()) + "/" + fallback;
}

bool IsDirectory(const std::string& path)
{
    // A missing or unreadable path counts as no folder instead of throwing.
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
    // The count rises before the thread exists, so LiveWorkers already counts it when StartThread
    // returns.
    live->fetch_add(1);
    std::thread([live, routine = std::move(routine)] {
        // The destructor lowers the count when the thread's lambda ends, also when the routine was
        // empty.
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
    // Only a moment's reading: workers may start or finish right after.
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

bool SystemRuntime::FileExists(const FilePath& name)
{
    return PathExistsOnDisk(name.Native());
}

bool SystemRuntime::WriteFile(const FilePath& name, const Bytes& bytes)
{
    return WriteWholeFile(name.Native(), bytes);
}

bool SystemRuntime::RenameFile(const FilePath& oldName, const FilePath& newName)
{
    return RenameNoReplace(oldName.Native(), newName.Native());
}

Text SystemRuntime::IniRead(const FilePath& file, const Text& section, const Text& key,
                            const Text& defaultValue)
{
    return ReadIniValue(file.Native(), section, key, defaultValue);
}

bool SystemRuntime::IniWrite(const FilePath& file, const Text& section, const Text& key,
                             const Text& value)
{
    return WriteIniValue(file.Native(), section, key, value);
}

FilePath SystemRuntime::IniReadPath(const FilePath& file, const Text& section, const Text& key,
                                    const FilePath& defaultValue)
{
    return ReadIniPath(file.Native(), section, key, defaultValue);
}

bool SystemRuntime::IniWritePath(const FilePath& file, const Text& section, const Text& key,
                                 const FilePath& value)
{
    return WriteIniPath(file.Native(), section, key, value);
}

FilePath SystemRuntime::ProgramDirectory()
{
    std::error_code error;
    // /proc/self/exe links to the running executable; when it cannot be read an empty path is
    // returned.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return FilePath(exe.parent_path().string()).WithoutTrailingSeparators();
}

bool SystemRuntime::ProgramDirectoryWritable()
{
    return IsPortableProgramDirectory(ProgramDirectory());
}

bool IsPortableProgramDirectory(const FilePath& directory)
{
    const std::string& dir = directory.Native();
    // An empty directory is never portable; the /usr/ test is on the spelling, so /usr itself
    // without a trailing slash does not match it.
    return !dir.empty() && ::access(dir.c_str(), W_OK) == 0 && !dir.starts_with("/usr/");
}

FilePath SystemRuntime::ConfigDirectory()
{
    return FilePath(g_get_user_config_dir()).WithoutTrailingSeparators();
}

FilePath SystemRuntime::UserDownloadFolder()
{
    // Music is tried before Downloads; the first that exists as a folder wins, and the home folder
    // is the last resort.
    for (const auto& [directory, fallback] :
         {std::pair{G_USER_DIRECTORY_MUSIC, "Music"}, std::pair{G_USER_DIRECTORY_DOWNLOAD, "Downloads"}}) {
        const std::string dir = UserFolder(directory, fallback);
        if (IsDirectory(dir))
            return FilePath(dir).WithoutTrailingSeparators();
    }
    return FilePath(g_get_home_dir()).WithoutTrailingSeparators();
}

FilePath SystemRuntime::DesktopDirectory()
{
    // Unlike the other folders this one ends with a separator.
    return FilePath(UserFolder(G_USER_DIRECTORY_DESKTOP, "Desktop")).WithTrailingSeparator();
}

} // namespace zevo
