// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
FilePath DesktopFallback(SystemServices& system)
{
    return system.DesktopDirectory().WithTrailingSeparator();
}

// The path of `name` in `folder`, without a doubled separator after a root.
FilePath InFolder(const FilePath& folder, const char* name)
{
    return folder.Native() == "/" ? FilePath(std::string("/") + name) : folder.Join(FilePath(name));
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

SettingsLocation ChooseSettingsLocation(const FilePath& programDir, bool programIsPortable,
                                        const FilePath& configHome, const FilePath& userFolder)
{
    const FilePath program = programDir.WithoutTrailingSeparators();
    const FilePath config = configHome.WithoutTrailingSeparators();
    SettingsLocation location;
    if (programIsPortable || config.IsEmpty()) {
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

SettingsLocation FindSettingsLocation(SystemServices& system)
{
    return ChooseSettingsLocation(system.ProgramDirectory(), system.ProgramIsPortable(),
                                  system.ConfigDirectory(), system.UserDownloadFolder());
}

void LoadSaveFolder(SystemServices& system, const IniFile& settings, SaveFolder& saveFolder)
{
    FilePath folder = settings.Path(kSection, kKey, saveFolder.Settings().defaultFolder);
    if (folder.IsEmpty())
        folder = DesktopFallback(system);
    saveFolder.Set(folder);
}

void ChangeSaveFolder(SystemServices& system, Desktop& desktop, SaveFolder& saveFolder)
{
    FilePath folder = desktop.BrowseForFolder(Gbk("请选择要保存的文件夹"));
    if (folder.IsEmpty())
        folder = DesktopFallback(system);
    // A line break would end the "a=" line and turn the rest of the name into lines of the
    // settings file (a [hosts] section, say). Such a folder is refused; the current one stays.
    if (!IsStorableIniValue(folder.Native())) {
        desktop.MessageBox(Gbk("文件夹名称含有换行符，不能作为保存目录，请另选一个文件夹"),
                           MessageIcon::Warning);
        return;
    }
    saveFolder.Set(folder);
    const SettingsLocation& location = saveFolder.Settings();
    if (location.perUser) {
        // Not there before the first change; a failure shows as a failed write, ignored.
        std::error_code ignored;
        std::filesystem::create_directories(location.folder.Native(), ignored);
    }
    WriteIniPath(location.file, kSection, kKey, folder);
}

} // namespace zevo
