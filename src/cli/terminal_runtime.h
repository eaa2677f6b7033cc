#pragma once

// The runtime services in a terminal. Message boxes become lines on stderr, or, on a thread
// that works for one song, that song's news; the clipboard is whatever the command makes
// of it (url prints it); nothing has menus or windows.

#include <functional>
#include <mutex>

#include "core/system_runtime.h"

namespace zevo::cli {

// What the routines of one song tell while a worker runs them.
class SongListener {
public:
    virtual ~SongListener() = default;
    virtual void OnMessage(const Text& text) = 0;
    virtual void OnTransfer(long long received, long long total) = 0;
    virtual void OnShowFile(const FilePath& path) = 0;
};

class TerminalRuntime : public SystemRuntime {
public:
    void MessageBox(const Text& text, int iconFlag) override;
    void SetClipboardText(const Text& text) override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    void ProcessEvents() override;
    // Tells the listener of the calling thread which file a song lies in; false without one.
    bool ShowFileInFolder(const FilePath& path) override;
    DownloadOutcome DownloadToFile(const Text& address, const FilePath& fileName,
                                   const DownloadProgress& progress,
                                   long long leadingGap = 0) override;

    void SetClipboard(std::function<void(const Text&)> clipboard);

private:
    std::mutex m_stderr;
    std::function<void(const Text&)> m_clipboard;
};

// Routes the runtime's news on this thread to `listener` while the scope lives.
class ListenScope {
public:
    explicit ListenScope(SongListener* listener);
    ~ListenScope();
    ListenScope(const ListenScope&) = delete;
    ListenScope& operator=(const ListenScope&) = delete;

private:
    SongListener* m_previous;
};

} // namespace zevo::cli
