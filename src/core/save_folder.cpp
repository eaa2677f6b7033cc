#include "core/save_folder.h"

#include <filesystem>
#include <system_error>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "text/gbk.h"

namespace zevo {
namespace {

constexpr const char* kSection = "a";
constexpr const char* kKey = "a";

// The desktop directory with a trailing separator, or empty when there is none.
Text DesktopFallback(Runtime& runtime)
{
    Text desktop = runtime.DesktopDirectory();
    if (!desktop.empty() && desktop.back() != '/')
        desktop += '/';
    return desktop;
}

// The path without trailing separators; a root stays "/".
Text WithoutTrailingSeparators(Text path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void SaveFolder::SetDisplay(std::function<void(const Text&)> display)
{
    std::lock_guard lock(m_mutex);
    m_display = std::move(display);
}

void SaveFolder::Set(const Text& folder)
{
    std::function<void(const Text&)> display;
    {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
        display = m_display;
    }
    if (display)
        display(folder);
}

Text SaveFolder::Get() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

SettingsLocation ChooseSettingsLocation(const Text& programDir, bool programDirWritable,
                                        const Text& configHome, const Text& userFolder)
{
    const Text program = WithoutTrailingSeparators(programDir);
    const Text config = WithoutTrailingSeparators(configHome);
    SettingsLocation location;
    if (programDirWritable || config.empty()) {
        location.folder = program;
        location.defaultFolder = program;
    } else {
        location.folder = (config == "/" ? Text() : config) + "/zevo";
        location.perUser = true;
        const Text user = WithoutTrailingSeparators(userFolder);
        location.defaultFolder = user.empty() ? program : user;
    }
    location.file = (location.folder == "/" ? Text() : location.folder) + "/zevo.ini";
    return location;
}

SettingsLocation FindSettingsLocation(Runtime& runtime)
{
    return ChooseSettingsLocation(runtime.ProgramDirectory(), runtime.ProgramDirectoryWritable(),
                                  runtime.ConfigDirectory(), runtime.UserDownloadFolder());
}

Text SettingsPath(Runtime& runtime)
{
    return FindSettingsLocation(runtime).file;
}

void LoadSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    const SettingsLocation location = FindSettingsLocation(runtime);
    Text folder = runtime.IniRead(location.file, kSection, kKey, location.defaultFolder);
    if (folder.empty())
        folder = DesktopFallback(runtime);
    saveFolder.Set(folder);
}

void ChangeSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    Text folder = runtime.BrowseForFolder(Gbk("请选择要保存的文件夹"));
    if (folder.empty())
        folder = DesktopFallback(runtime);
    // A line break would end the "a=" line and turn the rest of the name into lines of the
    // settings file (a [hosts] section, say). Such a folder is refused; the current one stays.
    if (!IsStorableIniValue(folder)) {
        runtime.MessageBox(Gbk("文件夹名称含有换行符，不能作为保存目录，请另选一个文件夹"),
                           kIconWarning);
        return;
    }
    saveFolder.Set(folder);
    const SettingsLocation location = FindSettingsLocation(runtime);
    if (location.perUser) {
        // Not there before the first change; a failure shows as a failed write, ignored.
        std::error_code ignored;
        std::filesystem::create_directories(FileSystemName(location.folder), ignored);
    }
    runtime.IniWrite(location.file, kSection, kKey, folder);
}

} // namespace zevo
