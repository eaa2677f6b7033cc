#pragma once

// The runtime services of the window: those that show something, over Qt; the others are
// the toolkit-free ones of SystemRuntime. Services marked "GUI thread only" in Runtime do
// nothing useful elsewhere; the others may be called from any thread.

#include <QPointer>

#include <map>

#include "core/system_runtime.h"

class QMenu;
class QWidget;

namespace zevo {

class QtRuntime : public SystemRuntime {
public:
    QtRuntime() = default;
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    void MessageBox(const Text& text, int iconFlag) override;
    // Workers run below the GUI thread's priority.
    void StartThread(std::function<void()> routine) override;
    void SetClipboardText(const Text& text) override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    void ProcessEvents() override;
    bool ShowFileInFolder(const FilePath& path) override;

    // The menus and windows the services show. GUI thread.
    void RegisterMenu(ProgramMenu menu, QMenu* widget);
    void RegisterWindow(ProgramWindow window, QWidget* widget);

private:
    std::map<ProgramMenu, QPointer<QMenu>> m_menus;
    std::map<ProgramWindow, QPointer<QWidget>> m_windows;
};

// The message box of the runtime: caption "信息：", one OK button, the icon picked by the
// flag (64 information, 48 warning, 16 error). Modal on the GUI thread; from any other
// thread it is shown non-modal on the GUI thread and the caller waits until it is closed.
void ShowMessageBox(const Text& text, int iconFlag);

} // namespace zevo
