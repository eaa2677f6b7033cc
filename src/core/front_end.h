// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a front end shows. A terminal shows message boxes only, as lines on stderr; the
// window shows all of it. Routines that need more than a message box take the Desktop, so
// they run only where there is one. The popup menus, windows and pointer that only the
// widgets use are theirs (player/window_services.h).

#include "os/file_path.h"
#include "text/text_types.h"

namespace zevo {

// Message box icons, by the flag values the program passes.
enum class MessageIcon : int { Error = 16, Warning = 48, Information = 64 };

class Messages {
public:
    virtual ~Messages() = default;

    // Caption "信息："; one OK button; blocks the windows of the calling thread until closed.
    // Any thread.
    virtual void MessageBox(const Text& text, MessageIcon icon) = 0;
};

// The window's services that routines below the widgets call. Any thread, except where
// noted.
class Desktop : public Messages {
public:
    virtual void SetClipboardText(const Text& text) = 0;
    // GUI thread only. The chosen folder, or empty on cancel.
    virtual FilePath BrowseForFolder(const Text& prompt) = 0;
    // Shows the file selected in a file-manager window; false when none could be opened.
    virtual bool ShowFileInFolder(const FilePath& path) = 0;
};

} // namespace zevo
