// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What MainWindow tells a screen reader as the keyboard user goes along: the list's status
// changes, the focus on a row, one focused object at a time, the search box's name before
// its text goes, the menu and the quality group.

#include <QAccessible>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/search_edit.h"
#include "gui/song_list_view.h"
#include "support/accessibility_events.h"
#include "text/gbk.h"
#include "widget_test_support.h"

namespace zevo::test {
namespace {

using ScreenReaderTest = MainWindowFixture;

int StatusColumn()
{
    return ShownColumn(kColumnMp3OrStatus);
}

// The list's accessible child that is the cell `row`, `column`.
int CellChild(SongListView* view, int row, int column)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    return table->indexOfChild(table->tableInterface()->cellAt(row, column));
}

// The last focus event: the list with the child it named, or another object.
AccessibilityEvents::Event LastFocus(const AccessibilityEvents& heard)
{
    const auto focus = heard.OfType(QAccessible::Focus);
    EXPECT_FALSE(focus.empty());
    return focus.empty() ? AccessibilityEvents::Event{} : focus.back();
}

// Each new status of the row the user is on is its cell's new name and is announced; in the
// other rows only the end of a resolution or download is, with the song; progress is not.
TEST_F(ScreenReaderTest, StatusChangesOfTheRowAndEndsElsewhereAreSpoken)
{
    AccessibilityEvents heard;
    ShowAndActivate();
    FillRows(3);
    SongListView* view = window->SongView();
    view->setFocus(Qt::TabFocusReason);
    view->selectionModel()->setCurrentIndex(view->model()->index(1, 0),
                                            QItemSelectionModel::NoUpdate);
    const struct {
        int row;
        const char* status; // nullptr: a progress step of the row
        bool cellRenamed;
        std::vector<std::string> announced;
    } cases[] = {
        {1, "歌曲获取中...", true, {"歌曲获取中..."}},
        {1, "http://media.test/2.mp3", true, {"歌曲地址已获取"}},
        {1, "歌曲下载中...", true, {"歌曲下载中..."}},
        {1, nullptr, false, {}},
        {1, "下载成功", true, {"下载成功"}},
        {2, "歌曲获取中...", false, {}},
        {2, "获取失败", false, {"song 3 获取失败"}},
        {0, "歌曲下载中...", false, {}},
        {0, "下载失败", false, {"song 1 下载失败"}},
        {0, "需手动定位修改歌名！", false, {"song 1 需手动定位修改歌名！"}},
        {2, "http://media.test/3.mp3", false, {"song 3 歌曲地址已获取"}},
    };
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "progress");
        heard.Clear();
        if (c.status)
            songs.SetCell(c.row, kColumnMp3OrStatus, Gbk(c.status));
        else
            songs.SetProgress(RowRef{c.row, songs.Generation()}, step += 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.Announced(), c.announced);
        bool renamed = false;
        for (const auto& event : heard.OfType(QAccessible::NameChanged))
            renamed |=
                event.object == view && event.child == CellChild(view, c.row, StatusColumn());
        EXPECT_EQ(renamed, c.cellRenamed);
    }

    // The row the user is on stays theirs while the focus is elsewhere.
    window->SearchButton()->setFocus(Qt::TabFocusReason);
    heard.Clear();
    songs.SetCell(1, kColumnMp3OrStatus, Gbk("歌曲获取中..."));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.Announced(), std::vector<std::string>{"歌曲获取中..."});
}

// The focus that comes into the list goes on to the current row's cell, after the list
// itself: a new search's first row, or the row the user left.
TEST_F(ScreenReaderTest, TheFocusInTheListIsOnTheCurrentRow)
{
    AccessibilityEvents heard;
    ShowAndActivate();
    FillRows(4);
    SongListView* view = window->SongView();
    const struct {
        const char* how;
        Qt::FocusReason reason;
        int leftOn; // the row the user moved to before, -1: none since the search
    } cases[] = {
        {"Tab after a search", Qt::TabFocusReason, -1},
        {"Shift+Tab", Qt::BacktabFocusReason, 2},
        {"back from a menu", Qt::PopupFocusReason, 3},
        {"back from another window", Qt::ActiveWindowFocusReason, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.leftOn >= 0) {
            view->setFocus(Qt::TabFocusReason);
            view->selectionModel()->setCurrentIndex(view->model()->index(c.leftOn, 0),
                                                    QItemSelectionModel::NoUpdate);
        }
        window->SearchButton()->setFocus(Qt::TabFocusReason);
        heard.Clear();
        view->setFocus(c.reason);
        QCoreApplication::processEvents();
        const int row = c.leftOn >= 0 ? c.leftOn : 0;
        const auto last = LastFocus(heard);
        EXPECT_EQ(last.object, view);
        EXPECT_EQ(last.child, CellChild(view, row, 0));
        EXPECT_EQ(view->currentIndex().row(), row);
    }
    // Nothing was resolved or selected on the way.
    EXPECT_EQ(calls.startResolution, 0);
    EXPECT_EQ(songs.SelectedRow(), kNoRow);
}

// Only the focused list has a focused cell; Tab goes on through the window's controls.
TEST_F(ScreenReaderTest, ACellClaimsTheFocusOnlyWhileTheListHasIt)
{
    ShowAndActivate();
    FillRows(3);
    SongListView* view = window->SongView();
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(view)->tableInterface();
    auto focusedCells = [&] {
        int focused = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < kShownColumns; ++column)
                focused += table->cellAt(row, column)->state().focused ? 1 : 0;
        return focused;
    };
    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(focusedCells(), 1);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->StandardQualityButton());
    EXPECT_EQ(focusedCells(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(focusedCells(), 1);
    EXPECT_TRUE(table->cellAt(1, 0)->state().focused);
}

// The box is named as focused before its text goes, so a reader says its name.
TEST_F(ScreenReaderTest, TheSearchBoxIsFocusedBeforeItEmpties)
{
    AccessibilityEvents heard;
    ShowAndActivate();
    SearchEdit* search = window->SearchBox();
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        search->setText(QStringLiteral("keyword"));
        window->SearchButton()->setFocus(Qt::TabFocusReason);
        heard.Clear();
        search->setFocus(reason);
        EXPECT_EQ(search->text(), QString());
        std::vector<QAccessible::Event> seen;
        for (const auto& event : heard.events)
            if (event.object == search)
                seen.push_back(event.type);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), QAccessible::Focus) << reason;
    }
}

// From the keyboard the menu opens named, on its first entry.
TEST_F(ScreenReaderTest, TheMenuFromTheKeyboardOpensOnItsFirstEntry)
{
    // Menus shown as they are, without waiting in them.
    class ShownMenus : public FakeWindows {
    public:
        void PopupMenu(ProgramMenu menu, ScreenPoint at) override
        {
            FakeWindows::PopupMenu(menu, at);
            if (songMenu)
                songMenu->popup(QPoint(at.x, at.y));
        }
        QMenu* songMenu = nullptr;
    } menus;
    AccessibilityEvents heard;
    MainWindow shown(system, desktop, menus, saveFolder, songs, {});
    menus.songMenu = shown.SongMenu();
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    FillRows(2);
    QMenu* menu = shown.SongMenu();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name).toStdString(),
              "菜单");
    for (const Qt::Key key : {Qt::Key_Menu, Qt::Key_F10}) {
        SCOPED_TRACE(key);
        shown.SongView()->setFocus(Qt::TabFocusReason);
        heard.Clear();
        QTest::keyClick(shown.SongView(), key,
                        key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->activeAction() != nullptr; }, 5000));
        EXPECT_EQ(menu->activeAction(), menu->actions().first());
        const auto last = LastFocus(heard);
        EXPECT_EQ(last.object, menu);
        EXPECT_EQ(last.name.toStdString(), "试听歌曲");
        EXPECT_EQ(heard.Announced(), std::vector<std::string>{"菜单"});
        menu->close();
        QCoreApplication::processEvents();
    }
    // A right click opens it as before, on no entry.
    menus.mousePosition = {10, 10};
    shown.ShowSongMenu();
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), nullptr);
    menu->close();
}

// The two marks are heard as the group "音质选择".
TEST_F(ScreenReaderTest, TheQualityMarksAreTheGroup)
{
    window->show();
    for (QRadioButton* mark : {window->StandardQualityButton(), window->HighQualityButton()}) {
        SCOPED_TRACE(mark->text().toStdString());
        const auto labels =
            QAccessible::queryAccessibleInterface(mark)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front().first->text(QAccessible::Name).toStdString(), "音质选择");
        // The mark keeps its own name and its role.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(mark)->role(), QAccessible::RadioButton);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->StandardQualityButton())
                  ->text(QAccessible::Name)
                  .toStdString(),
              "标准");
}

} // namespace
} // namespace zevo::test
