#pragma once

// The runtime services in a terminal. Message boxes become lines on stderr; the clipboard
// is whatever the command makes of it (url prints it); nothing has menus, windows or a file
// manager.

#include <functional>
#include <mutex>

#include "core/system_runtime.h"

namespace zevo::cli {

class TerminalRuntime : public SystemRuntime {
public:
    void MessageBox(const Text& text, int iconFlag) override;
    void SetClipboardText(const Text& text) override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    void ProcessEvents() override;
    bool ShowFileInFolder(const FilePath& path) override;

    void SetClipboard(std::function<void(const Text&)> clipboard);

private:
    std::mutex m_stderr;
    std::function<void(const Text&)> m_clipboard;
};

} // namespace zevo::cli
