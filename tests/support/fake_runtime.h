#pragma once

// A recording runtime for tests: message boxes and clipboard writes are recorded, threads
// are tracked so a test can wait for them, and files are the real file system (tests give
// it a temporary program directory). Everything is safe to call from any thread.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime.h"

namespace zevo {

// Paths show as their bytes in test failures.
inline void PrintTo(const FilePath& path, std::ostream* out)
{
    *out << '"' << path.Native() << '"';
}

} // namespace zevo

namespace zevo::test {

struct RecordedMessage {
    Text text;
    int icon = 0;
};

class FakeRuntime : public Runtime {
public:
    FakeRuntime();
    ~FakeRuntime() override;

    void MessageBox(const Text& text, int iconFlag) override;
    void StartThread(std::function<void()> routine) override;
    Bytes HttpReadFile(const Text& address) override;
    bool FileExists(const FilePath& name) override;
    bool WriteFile(const FilePath& name, const Bytes& bytes) override;
    bool RenameFile(const FilePath& oldName, const FilePath& newName) override;
    void SetClipboardText(const Text& text) override;
    Text IniRead(const FilePath& file, const Text& section, const Text& key,
                 const Text& defaultValue) override;
    bool IniWrite(const FilePath& file, const Text& section, const Text& key,
                  const Text& value) override;
    FilePath IniReadPath(const FilePath& file, const Text& section, const Text& key,
                         const FilePath& defaultValue) override;
    bool IniWritePath(const FilePath& file, const Text& section, const Text& key,
                      const FilePath& value) override;
    FilePath ProgramDirectory() override;
    FilePath DesktopDirectory() override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    void ProcessEvents() override;
    bool ShowFileInFolder(const FilePath& path) override;
    Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) override;
    DownloadOutcome DownloadToFile(const Text& address, int fd,
                                   const DownloadProgress& progress) override;

    // Waits for every thread started so far (and those they start).
    void JoinThreads();

    std::vector<RecordedMessage> Messages() const;
    std::vector<Text> ClipboardWrites() const;
    std::vector<Text> FolderPrompts() const;
    std::vector<FilePath> ShownFiles() const;
    int PopupCount() const;
    int LoadWindowCount() const;

    // Settings of the fake, set before use.
    FilePath programDirectory;      // a fresh temporary directory by default
    FilePath desktopDirectory;      // "<programDirectory>/Desktop/" by default
    FilePath folderBrowserAnswer;   // what the folder browser returns (empty = cancel)
    ScreenPoint mousePosition{};
    bool loadWindowResult = true;
    bool showFileResult = true;
    // Replace the real HTTP file reads and download when set. The bounded read hands its
    // bounds to `httpReadBoundedFile`, else takes `httpReadFile` and drops what is too large.
    std::function<Bytes(const Text&)> httpReadFile;
    std::function<Bytes(const Text&, size_t, long)> httpReadBoundedFile;
    std::function<DownloadOutcome(const Text&, int, const DownloadProgress&)> downloadToFile;
    // How often a routine let pending window events run through this runtime.
    std::atomic<int> eventPumps{0};

private:
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::vector<RecordedMessage> m_messages;
    std::vector<Text> m_clipboard;
    std::vector<Text> m_prompts;
    std::vector<FilePath> m_shownFiles;
    int m_popups = 0;
    int m_loads = 0;
    std::string m_tempDir;
};

} // namespace zevo::test
