#include "app/core/save_folder.h"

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

Text SettingsPath(Runtime& runtime)
{
    return runtime.ProgramDirectory() + "/zevo.ini";
}

void LoadSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    Text folder = runtime.IniRead(SettingsPath(runtime), kSection, kKey, runtime.ProgramDirectory());
    if (folder.empty())
        folder = DesktopFallback(runtime);
    saveFolder.Set(folder);
}

void ChangeSaveFolder(Runtime& runtime, SaveFolder& saveFolder)
{
    Text folder = runtime.BrowseForFolder(Gbk("请选择要保存的文件夹"));
    if (folder.empty())
        folder = DesktopFallback(runtime);
    saveFolder.Set(folder);
    runtime.IniWrite(SettingsPath(runtime), kSection, kKey, folder);
}

} // namespace zevo
