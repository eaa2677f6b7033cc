#pragma once

// SaveFolder, the download folder, and the settings file that keeps it. Replaced only on
// the GUI thread; workers read a consistent copy at any time.

#include <functional>
#include <mutex>

#include "app/core/runtime.h"
#include "text/text_types.h"

namespace zevo {

class SaveFolder {
public:
    // Called with the new value after every write, so the edit box always shows it.
    void SetDisplay(std::function<void(const Text&)> display);
    void Set(const Text& folder);
    Text Get() const;

private:
    mutable std::mutex m_mutex;
    Text m_folder;
    std::function<void(const Text&)> m_display;
};

// The program directory followed by "/zevo.ini".
Text SettingsPath(Runtime& runtime);

// Reads section "a", key "a" of the settings file: the program directory when missing, the
// desktop directory when empty. Writes nothing.
void LoadSaveFolder(Runtime& runtime, SaveFolder& saveFolder);
// Asks for a folder (the desktop on cancel), shows it and stores it in the settings file.
void ChangeSaveFolder(Runtime& runtime, SaveFolder& saveFolder);

} // namespace zevo
