#include "core/save_folder.h"

#include <filesystem>
#include <system_error>

#include "core/ini_file.h"
#include "text/gbk.h"

namespace zevo {
namespace {

constexpr const char* kSection = "a";
constexpr const char* kKey = "a";

// The desktop directory with a trailing separator, or empty when there is none.
FilePath DesktopFallback(Runtime& runtime)
{
    return runtime.DesktopDirectory().WithTrailingSeparator();
}

// The path of `name` in `folder`, without a doubled separator after a root.
FilePath InFolder(const FilePath& folder, const char* name)
{
    return FilePath((folder.Native() == "/" ? std::string() : folder.Native()) + "/" + name);
}

} // namespace

void SaveFolder::SetDisplay(std::function<void(const FilePath&)> display)
{
    std::lock_guard lock(m_mutex);
    m_display = std::move(display);
}

void SaveFolder::Set(const FilePath& folder)
{
    std::function<void(const FilePath&)> display;
    {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
        display = m_display;
    }
    if (display)
        display(folder);
}

FilePath SaveFolder::Get() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

SettingsLocation ChooseSettingsLocation(const FilePath& programDir, bool programDirWritable,
                                        const FilePath& configHome, const FilePath& userFolder)
{
    const FilePath program = programDir.WithoutTrailingSeparators();
    const FilePath config = configHome.WithoutTrailingSeparators();
    SettingsLocation location;
    if (programDirWritable || config.IsEmpty()) {
        location.folder = program;
        location.defaultFolder = program;
    } else {
        location.folder = InFolder(config, "zevo");
        location.perUser = true;
        const FilePath user = userFolder.WithoutTrailingSeparators();
        location.defaultFolder = user.IsEmpty() ? program : user;
    }
    location.file = InFolder(location.folder, "zevo.ini");
    return location;
}

SettingsLocation FindSettingsLocation(Runtime& runtime)
{
    return ChooseSettingsLocation(runtime.ProgramDirectory(), runtime.ProgramDirectoryWritable(),
                                  runtime.ConfigDirectory(), runtime.UserDownloadFolder());
}

FilePath SettingsPath(Runtime& runtime)
{
    return FindSettingsLocation(runtime).file;
}

void LoadSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    const SettingsLocation location = FindSettingsLocation(runtime);
    FilePath folder = runtime.IniReadPath(location.file, kSection, kKey, location.defaultFolder);
    if (folder.IsEmpty())
        folder = DesktopFallback(runtime);
    saveFolder.Set(folder);
}

void ChangeSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    FilePath folder = runtime.BrowseForFolder(Gbk("请选择要保存的文件夹"));
    if (folder.IsEmpty())
        folder = DesktopFallback(runtime);
    // A line break would end the "a=" line and turn the rest of the name into lines of the
    // settings file (a [hosts] section, say). Such a folder is refused; the current one stays.
    if (!IsStorableIniValue(folder.Native())) {
        runtime.MessageBox(Gbk("文件夹名称含有换行符，不能作为保存目录，请另选一个文件夹"),
                           kIconWarning);
        return;
    }
    saveFolder.Set(folder);
    const SettingsLocation location = FindSettingsLocation(runtime);
    if (location.perUser) {
        // Not there before the first change; a failure shows as a failed write, ignored.
        std::error_code ignored;
        std::filesystem::create_directories(location.folder.Native(), ignored);
    }
    runtime.IniWritePath(location.file, kSection, kKey, folder);
}

} // namespace zevo
