#include "cli/terminal_runtime.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace zevo::cli {
namespace {

thread_local SongListener* t_listener = nullptr;

} // namespace

ListenScope::ListenScope(SongListener* listener) : m_previous(t_listener)
{
    t_listener = listener;
}

ListenScope::~ListenScope()
{
    t_listener = m_previous;
}

void TerminalRuntime::MessageBox(const Text& text, int /*iconFlag*/)
{
    if (t_listener) {
        t_listener->OnMessage(text);
        return;
    }
    const std::string line = ShownText(text) + "\n";
    std::lock_guard lock(m_stderr);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void TerminalRuntime::SetClipboardText(const Text& text)
{
    if (m_clipboard)
        m_clipboard(text);
}

void TerminalRuntime::SetClipboard(std::function<void(const Text&)> clipboard)
{
    m_clipboard = std::move(clipboard);
}

FilePath TerminalRuntime::BrowseForFolder(const Text& /*prompt*/)
{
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

bool TerminalRuntime::ShowFileInFolder(const FilePath& path)
{
    if (!t_listener)
        return false;
    t_listener->OnShowFile(path);
    return true;
}

DownloadOutcome TerminalRuntime::DownloadToFile(const Text& address, const FilePath& fileName,
                                                const DownloadProgress& progress,
                                                long long leadingGap)
{
    SongListener* listener = t_listener;
    return SystemRuntime::DownloadToFile(
        address, fileName, [listener, &progress](long long received, long long total) {
            if (listener)
                listener->OnTransfer(received, total);
            if (progress)
                progress(received, total);
        },
        leadingGap);
}

} // namespace zevo::cli
