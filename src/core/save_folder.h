// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SaveFolder, the download folder, and the settings file that keeps it. Replaced only on
// the GUI thread; workers read a consistent copy at any time.

#include <functional>
#include <mutex>

#include "core/front_end.h"
#include "core/ini_file.h"
#include "core/system_services.h"
#include "os/file_path.h"
#include "text/text_types.h"

namespace zevo {

// Where the settings file lives and what SaveFolder is when it names none. Found once at
// start: the program does not move while it runs.
struct SettingsLocation {
    FilePath folder; // the folder that holds the file
    FilePath file; // folder + "/zevo.ini"
    FilePath defaultFolder; // SaveFolder when the file or its key is missing
    bool perUser = false; // in the per-user settings base, created on the first write
};

class SaveFolder {
public:
    // Kept in the settings file `settings.file`.
    explicit SaveFolder(SettingsLocation settings) : m_settings(std::move(settings)) {}

    const SettingsLocation& Settings() const { return m_settings; }
    // Called with the new value after every write, so the edit box always shows it.
    void SetDisplay(std::function<void(const FilePath&)> display);
    void Set(const FilePath& folder);
    FilePath Get() const;

private:
    const SettingsLocation m_settings;
    mutable std::mutex m_mutex;
    FilePath m_folder;
    std::function<void(const FilePath&)> m_display;
};

// A portable program (see IsPortableProgramDirectory), or one without a known per-user
// settings base, keeps the file beside the executable and downloads into its own directory. An installed one keeps
// it in <configHome>/zevo/ and downloads into `userFolder` (the program directory when that
// is empty too). Trailing separators of the inputs are dropped (a root "/" stays).
SettingsLocation ChooseSettingsLocation(const FilePath& programDir, bool programIsPortable,
                                        const FilePath& configHome, const FilePath& userFolder);
// ChooseSettingsLocation with what the system reports; each front end asks once, at start.
SettingsLocation FindSettingsLocation(SystemServices& system);

// Section "a", key "a" of `settings` (the file SaveFolder is kept in, read once at start):
// the location's default folder (the program directory for a portable program) when
// missing, the desktop directory when empty. Writes nothing.
void LoadSaveFolder(SystemServices& system, const IniFile& settings, SaveFolder& saveFolder);
// Asks for a folder (the desktop on cancel), shows it and stores it in SaveFolder's settings
// file, creating the per-user settings folder of an installed program first. The name is kept
// byte for byte, whatever characters it holds (see ini_file.h). A folder whose name holds a
// line break cannot be stored: it is refused with a warning and nothing changes.
void ChangeSaveFolder(SystemServices& system, Desktop& desktop, SaveFolder& saveFolder);

} // namespace zevo
