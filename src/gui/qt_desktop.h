// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the window shows, over Qt: the core's Desktop and the widgets' WindowServices.
// Services marked "GUI thread only" do nothing useful elsewhere; the others may be called
// from any thread.

#include <QPointer>

#include <map>

#include "core/front_end.h"
#include "player/window_services.h"

class QMenu;
class QWidget;

namespace zevo {

class QtDesktop : public Desktop, public WindowServices {
public:
    QtDesktop() = default;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    void MessageBox(const Text& text, MessageIcon icon) override;
    void SetClipboardText(const Text& text) override;
    FilePath BrowseForFolder(const Text& prompt) override;
    ScreenPoint MousePosition() override;
    void PopupMenu(ProgramMenu menu, ScreenPoint at) override;
    bool LoadWindow(ProgramWindow window) override;
    bool ShowFileInFolder(const FilePath& path) override;

    // The menus and windows the services show. GUI thread.
    void RegisterMenu(ProgramMenu menu, QMenu* widget);
    void RegisterWindow(ProgramWindow window, QWidget* widget);

private:
    std::map<ProgramMenu, QPointer<QMenu>> m_menus;
    std::map<ProgramWindow, QPointer<QWidget>> m_windows;
};

// The message box of the window: caption "信息：", one OK button and the icon. Modal on the
// GUI thread; from any other thread it is shown non-modal on the GUI thread and the caller
// waits until it is closed.
void ShowMessageBox(const Text& text, MessageIcon icon);
// A question with the caption "信息：" and the buttons Yes and No (the default), modal on
// `owner`; true for Yes. GUI thread.
bool AskYesNo(const Text& text, QWidget* owner);

} // namespace zevo
