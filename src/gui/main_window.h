// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// MainWindow "芷檀音乐V2.2": a fixed window of 646 x 397 pixels with the song list, the two
// quality radio buttons over the list header, the download folder and the search box, and
// the song list's popup menu "菜单". The actions of later subsystems come in as handlers,
// so the window depends on none of them.

#include <QWidget>

#include <functional>

#include "core/front_end.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "core/system_services.h"
#include "player/form_frame.h"
#include "player/window_services.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace zevo {

class Announcer;
class SearchEdit;
class SongListView;

struct MainWindowHandlers {
    std::function<void()> search; // 按钮_搜索, Enter in 编辑框_搜索
    std::function<void()> startResolution; // left click in the list
    std::function<void()> preview; // "试听歌曲"
    std::function<void()> download; // "下载歌曲"
    std::function<void()> copyAddress; // "复制歌曲地址"
    std::function<void()> locateFile; // "定位歌曲文件"
    // Asked before MainWindow closes; false keeps it open. Unset: it closes.
    std::function<bool()> mayClose;
};

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The client area of the form's outer 646 x 397.
    static constexpr int kClientWidth = ClientSizeOfForm(646, 397).width();
    static constexpr int kClientHeight = ClientSizeOfForm(646, 397).height();

    // A Chinese font at the 12-pixel size the layout was made for.
    static QFont ProgramFont();

    MainWindow(SystemServices& system, Desktop& desktop, WindowServices& windows,
               SaveFolder& saveFolder, SongListStore& songs, MainWindowHandlers handlers,
               QWidget* parent = nullptr);

    SongListView* SongView() const { return m_songView; }
    QMenu* SongMenu() const { return m_songMenu; }
    QRadioButton* StandardQualityButton() const { return m_standard; }
    QRadioButton* HighQualityButton() const { return m_high; }
    QLineEdit* SaveFolderEdit() const { return m_saveEdit; }
    SearchEdit* SearchBox() const { return m_searchEdit; }
    QPushButton* SearchButton() const { return m_searchButton; }
    // What screen readers are told of changes away from the focus.
    Announcer* Speech() const { return m_announcer; }

    // The menu's own actions, also run by its entries.
    void ShowSongMenu();
    void ShowJoke();
    void ChangeFolder();

signals:
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls(SongListStore& songs);
    void CreateSongMenu();
    void NameQualityGroup();
    void CenterOnScreen();
    static void Run(const std::function<void()>& handler);

    SystemServices& m_system;
    Desktop& m_desktop;
    WindowServices& m_windows;
    SaveFolder& m_saveFolder;
    MainWindowHandlers m_handlers;
    bool m_centred = false;

    SongListView* m_songView = nullptr;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_high = nullptr;
    QLabel* m_saveLabel = nullptr;
    QLineEdit* m_saveEdit = nullptr;
    QLabel* m_searchLabel = nullptr;
    SearchEdit* m_searchEdit = nullptr;
    QPushButton* m_searchButton = nullptr;
    QMenu* m_songMenu = nullptr;
    Announcer* m_announcer = nullptr;
    // The menu was asked for from the keyboard: it opens with its first entry chosen.
    bool m_menuFromKeyboard = false;
};

} // namespace zevo
