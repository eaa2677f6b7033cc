#pragma once

// A recording desktop for tests: what the window would show is recorded, with set answers
// for the folder browser, the pointer and the file manager. Safe to call from any thread.

#include <mutex>
#include <vector>

#include "core/front_end.h"

namespace zevo::test {

struct RecordedMessage {
    Text text;
    int icon = 0;
};

class FakeDesktop : public Desktop {
public:
    void MessageBox(const Text& text, int iconFlag) override;
    void SetClipboardText(const Text& text) override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    bool ShowFileInFolder(const FilePath& path) override;

    std::vector<RecordedMessage> Messages() const;
    std::vector<Text> ClipboardWrites() const;
    std::vector<Text> FolderPrompts() const;
    std::vector<FilePath> ShownFiles() const;
    int PopupCount() const;
    int LoadWindowCount() const;

    // Settings of the fake, set before use.
    FilePath folderBrowserAnswer;   // what the folder browser returns (empty = cancel)
    ScreenPoint mousePosition{};
    bool showFileResult = true;

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    std::vector<Text> m_clipboard;
    std::vector<Text> m_prompts;
    std::vector<FilePath> m_shownFiles;
    int m_popups = 0;
    int m_loads = 0;
};

} // namespace zevo::test
