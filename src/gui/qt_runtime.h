#pragma once

// The runtime services over Qt and the POSIX file system. Services marked "GUI thread only"
// in Runtime do nothing useful elsewhere; the others may be called from any thread.

#include <QPointer>

#include <atomic>
#include <map>
#include <memory>

#include "core/runtime.h"

class QMenu;
class QWidget;

namespace zevo {

class QtRuntime : public Runtime {
public:
    QtRuntime();
    ~QtRuntime() override;
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    void MessageBox(const Text& text, int iconFlag) override;
    void StartThread(std::function<void()> routine) override;
    Bytes HttpReadFile(const Text& address) override;
    bool FileExists(const Text& name) override;
    bool WriteFile(const Text& name, const Bytes& bytes) override;
    bool RenameFile(const Text& oldName, const Text& newName) override;
    void SetClipboardText(const Text& text) override;
    Text IniRead(const Text& file, const Text& section, const Text& key,
                 const Text& defaultValue) override;
    bool IniWrite(const Text& file, const Text& section, const Text& key,
                  const Text& value) override;
    Text ProgramDirectory() override;
    Text DesktopDirectory() override;
    bool ProgramDirectoryWritable() override;
    Text ConfigDirectory() override;
    Text UserDownloadFolder() override;
    Text BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    void ProcessEvents() override;
    bool ShowFileInFolder(const Text& path) override;
    DownloadOutcome DownloadToFile(const Text& address, const Text& fileName,
                                   const DownloadProgress& progress) override;

    // The menus and windows the services show. GUI thread.
    void RegisterMenu(ProgramMenu menu, QMenu* widget);
    void RegisterWindow(ProgramWindow window, QWidget* widget);

    // Worker threads started here that have not finished yet.
    int LiveWorkers() const;

private:
    std::map<ProgramMenu, QPointer<QMenu>> m_menus;
    std::map<ProgramWindow, QPointer<QWidget>> m_windows;
    std::shared_ptr<std::atomic<int>> m_liveWorkers;
};

// The message box of the runtime: caption "信息：", one OK button, the icon picked by the
// flag (64 information, 48 warning, 16 error). Modal on the GUI thread; from any other
// thread it is shown non-modal on the GUI thread and the caller waits until it is closed.
void ShowMessageBox(const Text& text, int iconFlag);

} // namespace zevo
