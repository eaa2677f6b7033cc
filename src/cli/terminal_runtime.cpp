/*
 * Message boxes become single lines on stderr written under a lock, copying is handed to a
 * callback the command installs, and the window, menu, folder and mouse services answer empty or
 * false.
 */
#include "cli/terminal_runtime.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace zevo::cli {

void TerminalRuntime::MessageBox(const Text& text, int /*iconFlag*/)
{
    const std::string line = ShownMessage(text) + "\n";
    std::lock_guard lock(m_stderr);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void TerminalRuntime::SetClipboardText(const Text& text)
{
    // Until SetClipboard installs a callback, copying does nothing.
    if (m_clipboard)
        m_clipboard(text);
}

void TerminalRuntime::SetClipboard(std::function<void(const Text&)> clipboard)
{
    m_clipboard = std::move(clipboard);
}

FilePath TerminalRuntime::BrowseForFolder(const Text& /*prompt*/)
{
    // An empty path and the false results below tell callers a terminal cannot offer that service.
    return {};
}

ScreenPoint TerminalRuntime::MousePosition()
{
    return {};
}

void TerminalRuntime::PopupMenu(ProgramMenu /*menu*/, ScreenPoint /*at*/) {}

bool TerminalRuntime::LoadWindow(ProgramWindow /*window*/)
{
    return false;
}

void TerminalRuntime::ProcessEvents() {}

bool TerminalRuntime::ShowFileInFolder(const FilePath& /*path*/)
{
    return false;
}

} // namespace zevo::cli
