#pragma once

// The general services of the GUI runtime that the program's routines call. The Qt
// implementation lives with the widgets; tests use a recording fake. Everything here may be
// called from worker threads except where noted; each call affects only its caller.

#include <functional>

#include "core/file_path.h"
#include "text/text_types.h"
#include "web/download_outcome.h"

namespace zevo {

// Message box icons by the flag values the program passes.
inline constexpr int kIconInformation = 64;
inline constexpr int kIconWarning = 48;
inline constexpr int kIconError = 16;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};


// The program's popup menus and secondary windows, named for the services that show them.
enum class ProgramMenu { Song };
enum class ProgramWindow { Preview };

class Runtime {
public:
    virtual ~Runtime() = default;

    // Caption "信息："; one OK button; blocks the windows of the calling thread until closed.
    virtual void MessageBox(const Text& text, int iconFlag) = 0;
    // Runs `routine` on a new thread; returns at once; the thread is never joined.
    virtual void StartThread(std::function<void()> routine) = 0;
    virtual Bytes HttpReadFile(const Text& address) = 0;
    // The HTTP file read for a small file that must come whole and soon: empty once the body
    // passes `maxBytes` or the read takes longer than `maxSeconds` in all.
    virtual Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) = 0;
    virtual bool FileExists(const FilePath& name) = 0;
    virtual bool WriteFile(const FilePath& name, const Bytes& bytes) = 0;
    // Never replaces an existing file.
    virtual bool RenameFile(const FilePath& oldName, const FilePath& newName) = 0;
    virtual void SetClipboardText(const Text& text) = 0;
    virtual Text IniRead(const FilePath& file, const Text& section, const Text& key,
                         const Text& defaultValue) = 0;
    virtual bool IniWrite(const FilePath& file, const Text& section, const Text& key,
                          const Text& value) = 0;
    // A value that names a file or folder, kept byte for byte (see ini_file.h).
    virtual FilePath IniReadPath(const FilePath& file, const Text& section, const Text& key,
                                 const FilePath& defaultValue) = 0;
    virtual bool IniWritePath(const FilePath& file, const Text& section, const Text& key,
                              const FilePath& value) = 0;
    // Without a trailing separator.
    virtual FilePath ProgramDirectory() = 0;
    // With a trailing separator; empty when the desktop cannot tell.
    virtual FilePath DesktopDirectory() = 0;
    // GUI thread only. The chosen folder, or empty on cancel.
    virtual FilePath BrowseForFolder(const Text& prompt) = 0;
    virtual ScreenPoint MousePosition() = 0;
    // GUI thread only.
    virtual void PopupMenu(ProgramMenu menu, ScreenPoint at) = 0;
    // GUI thread only: shows the window non-modal over its owner, or brings it to the front.
    virtual bool LoadWindow(ProgramWindow window) = 0;
    virtual void ProcessEvents() = 0;

    // Shows the file selected in a file-manager window; false when none could be opened.
    virtual bool ShowFileInFolder(const FilePath& path) = 0;
    // Streams one GET of `address` into `fd`, an empty file the caller created and owns,
    // redirects followed. `progress` hears of the bytes received and the announced total
    // (-1 when unknown). See DownloadOutcome for what counts as complete; the caller decides
    // what becomes of the file.
    virtual DownloadOutcome DownloadToFile(const Text& address, int fd,
                                           const DownloadProgress& progress) = 0;

    // Where an installed program keeps its settings (see ChooseSettingsLocation). The
    // defaults describe a portable program whose settings file lives beside it.
    // False when the user may not write into ProgramDirectory() (an installed program).
    virtual bool ProgramDirectoryWritable() { return true; }
    // The per-user settings base ($XDG_CONFIG_HOME, else ~/.config) without a trailing
    // separator; empty when unknown.
    virtual FilePath ConfigDirectory() { return {}; }
    // The user's music folder, else the download folder, without a trailing separator;
    // empty when neither is known.
    virtual FilePath UserDownloadFolder() { return {}; }
};

} // namespace zevo
