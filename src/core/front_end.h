#pragma once

// What a front end shows. A terminal shows message boxes only, as lines on stderr; the
// window shows all of it. Routines that need more than a message box take the Desktop, so
// they run only where there is one.

#include "core/file_path.h"
#include "text/text_types.h"

namespace zevo {

// Message box icons, by the flag values the program passes.
enum class MessageIcon : int { Error = 16, Warning = 48, Information = 64 };

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The program's popup menus and secondary windows, named for the services that show them.
enum class ProgramMenu { Song };
enum class ProgramWindow { Preview };

class Messages {
public:
    virtual ~Messages() = default;

    // Caption "信息："; one OK button; blocks the windows of the calling thread until closed.
    // Any thread.
    virtual void MessageBox(const Text& text, MessageIcon icon) = 0;
};

// The window's services. Any thread, except where noted.
class Desktop : public Messages {
public:
    virtual void SetClipboardText(const Text& text) = 0;
    // GUI thread only. The chosen folder, or empty on cancel.
    virtual FilePath BrowseForFolder(const Text& prompt) = 0;
    virtual ScreenPoint MousePosition() = 0;
    // GUI thread only.
    virtual void PopupMenu(ProgramMenu menu, ScreenPoint at) = 0;
    // GUI thread only: shows the window non-modal over its owner, or brings it to the front.
    virtual bool LoadWindow(ProgramWindow window) = 0;
    // Shows the file selected in a file-manager window; false when none could be opened.
    virtual bool ShowFileInFolder(const FilePath& path) = 0;
};

} // namespace zevo
