// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows both windows as a screen reader meets them, for a dump through the desktop's own
// accessibility bus: MainWindow with two songs in its list, and PreviewWindow playing the
// first (a fake player, 3:5 long) with its slider at 1:5. Prints "ready" once both are shown
// and runs until it is ended. A line "down" on stdin gives the list the focus on its first
// row and presses the Down key there, as a user moving through the list does; a line
// "search" fills the list anew with one song, as a search does. For what a screen reader
// hears on the keyboard road, keys go to the focused control as the keyboard sends them:
// "key tab", "key backtab", "key menu", "key escape", "key down"; "focus list", "focus
// search", "focus button" move the focus as Tab does; "status ROW TEXT" writes a row's
// status; "preview" starts the preview of the first row anew. Menus open as they are.

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/main_window.h"
#include "gui/search_edit.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_view.h"
#include "player/fake_media_player.h"
#include "player/preview_window.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "text/gbk.h"

#include <unistd.h>

namespace {

// Menus shown without waiting in them, so the probe goes on reading its commands.
class ShownMenus : public zevo::test::FakeWindows {
public:
    void PopupMenu(zevo::ProgramMenu, zevo::ScreenPoint at) override
    {
        if (songMenu)
            songMenu->popup(QPoint(at.x, at.y));
    }
    QMenu* songMenu = nullptr;
};

void PressKey(const char* name)
{
    static const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"tab", Qt::Key_Tab, Qt::NoModifier},
                {"backtab", Qt::Key_Backtab, Qt::ShiftModifier},
                {"menu", Qt::Key_Menu, Qt::NoModifier},
                {"escape", Qt::Key_Escape, Qt::NoModifier},
                {"down", Qt::Key_Down, Qt::NoModifier}};
    QWidget* target = QApplication::activePopupWidget();
    if (!target && QApplication::activeWindow())
        target = QApplication::activeWindow()->focusWidget()
                     ? QApplication::activeWindow()->focusWidget()
                     : QApplication::activeWindow();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        return;
    for (const auto& key : keys)
        if (std::strncmp(name, key.name, std::strlen(key.name)) == 0)
            QTest::keyClick(target, key.key, key.modifiers);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    ShownMenus windows;
    zevo::SongListStore songs;
    zevo::SaveFolder saveFolder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};

    zevo::MainWindow window(system, desktop, windows, saveFolder, songs, {});
    windows.songMenu = window.SongMenu();
    window.show();
    auto* preview = new zevo::PreviewWindow(&window, context, windows,
                                            std::make_unique<zevo::test::FakeMediaPlayer>());
    const int row = songs.AppendRow({});
    songs.SetCell(row, zevo::kColumnName, zevo::Gbk("晴天"));
    songs.SetCell(row, zevo::kColumnSinger, zevo::Gbk("周杰伦"));
    songs.SetCell(row, zevo::kColumnAac, "http://media.test/qingtian.aac");
    songs.SetCell(row, zevo::kColumnRid, "MUSIC_1");
    const int second = songs.AppendRow({});
    songs.SetCell(second, zevo::kColumnName, zevo::Gbk("稻香"));
    songs.SetCell(second, zevo::kColumnSinger, zevo::Gbk("周杰伦"));
    songs.SetCell(second, zevo::kColumnRid, "MUSIC_2");
    songs.SetSelectedRow(row);
    preview->show();
    preview->PreviewSong();
    // Paused, so the place holds still for the dump.
    preview->OnPausePlayClicked();
    preview->MoveSliderTo(65);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&, preview] {
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        if (std::strncmp(line, "search", 6) == 0) {
            songs.ClearRows();
            const int only = songs.AppendRow({});
            songs.SetCell(only, zevo::kColumnName, zevo::Gbk("七里香"));
            songs.SetCell(only, zevo::kColumnRid, "MUSIC_3");
            return;
        }
        if (std::strncmp(line, "key ", 4) == 0) {
            PressKey(line + 4);
            return;
        }
        if (std::strncmp(line, "focus ", 6) == 0) {
            window.activateWindow();
            QWidget* target = window.SongView();
            if (std::strncmp(line + 6, "search", 6) == 0)
                target = window.SearchBox();
            else if (std::strncmp(line + 6, "button", 6) == 0)
                target = window.SearchButton();
            target->setFocus(Qt::TabFocusReason);
            return;
        }
        if (std::strncmp(line, "status ", 7) == 0) {
            char* text = nullptr;
            const long row = std::strtol(line + 7, &text, 10);
            std::string status(text + 1);
            status.erase(status.find_last_not_of('\n') + 1);
            songs.SetCell(static_cast<int>(row), zevo::kColumnMp3OrStatus, zevo::Gbk(status));
            return;
        }
        if (std::strncmp(line, "preview", 7) == 0) {
            // The first song, the one with a preview address.
            songs.SetSelectedRow(0);
            preview->activateWindow();
            preview->PreviewSong();
            return;
        }
        if (std::strncmp(line, "down", 4) != 0)
            return;
        zevo::SongListView* view = window.SongView();
        window.activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        view->selectionModel()->setCurrentIndex(
            view->model()->index(0, zevo::ShownColumn(zevo::kColumnName)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Once the focus has settled: the key as the keyboard sends it.
        QTimer::singleShot(300, view, [view] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(view, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(view, &release);
        });
    });

    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
