// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <vector>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "gui/qt_desktop.h"
#include "gui/search_edit.h"
#include "gui/song_list_view.h"
#include "qt_text/qt_text.h"
#include "support/menu_clicks.h"
#include "text/gbk.h"
#include "widget_test_support.h"

namespace zevo::test {
namespace {

// Shortens the UTF-8 literals of the Chinese texts and object names used throughout.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

using MainWindowTest = MainWindowFixture;

TEST_F(MainWindowTest, WindowFrame)
{
    EXPECT_EQ(window->windowTitle(), U("芷檀音乐V2.2"));
    // Fixed size: minimum and maximum are the client size.
    EXPECT_EQ(window->minimumSize(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
    // The client size pinned as numbers, not only as the class's constants.
    EXPECT_EQ(window->minimumSize(), QSize(640, 368));
    EXPECT_EQ(window->maximumSize(), window->minimumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The song menu is only ever a popup, so the window has no menu bar at all.
    EXPECT_EQ(window->findChildren<QMenuBar*>().size(), 0);
    // Every control fits the client area.
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows such as popups have geometry in screen coordinates, so they are left out
        // of the fit check.
        if (child->isWindow())
            continue;
        EXPECT_TRUE(window->rect().contains(child->geometry()))
            << child->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, WindowIsCentredWhenShown)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The frame's centre may lie up to 4 pixels to either side and 20 up or down from the centre
    // of the screen's available area.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 4);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 20);
}

TEST_F(MainWindowTest, ControlsHaveTheirPlacesAndTexts)
{
    struct ControlCase {
        const char* name;
        QRect geometry;
        const char* text; // nullptr: not checked here
    };
    const ControlCase cases[] = {
        {"超级列表框1", QRect(5, 5, 627, 299), nullptr},
        {"单选框1", QRect(505, 13, 12, 12), "标准"},
        {"单选框2", QRect(547, 13, 12, 12), "高品"},
        {"透明标签2", QRect(14, 321, 80, 24), "下载保存目录："},
        {"编辑框_保存", QRect(102, 320, 144, 25), ""},
        {"透明标签1", QRect(258, 321, 90, 24), "输入歌曲/歌手："},
        {"编辑框_搜索", QRect(345, 320, 168, 25), "让我们一起微笑吧"},
        {"按钮_搜索", QRect(526, 319, 98, 28), "搜索"},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Controls are looked up by object name, so renaming one breaks this lookup.
        auto* control = window->findChild<QWidget*>(U(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), window.get());
        EXPECT_EQ(control->geometry(), c.geometry);
        if (!c.text)
            continue;
        QString text;
        // The text accessor depends on the widget's type; the radio buttons are caught by
        // QAbstractButton, and a widget of none of these types compares as an empty text.
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            text = edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        EXPECT_EQ(text, U(c.text));
    }
    auto* saveEdit = window->findChild<QLineEdit*>(U("编辑框_保存"));
    EXPECT_TRUE(saveEdit->isReadOnly());
    // Both edits centre their text horizontally; the vertical part of the alignment is masked off.
    EXPECT_EQ(saveEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    auto* searchEdit = window->findChild<QLineEdit*>(U("编辑框_搜索"));
    EXPECT_FALSE(searchEdit->isReadOnly());
    EXPECT_EQ(searchEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The labels do not paint their own background, so the window's shows through behind them.
    for (const char* name : {"透明标签1", "透明标签2"})
        EXPECT_FALSE(window->findChild<QLabel*>(U(name))->autoFillBackground());
}

TEST_F(MainWindowTest, ListColumns)
{
    const struct {
        const char* title;
        int width;
    } columns[] = {
        {"id", 35},        {"歌曲名称", 150}, {"歌手", 100},
        {"专辑", 150},     {"rid", 0},        {"音质选择    标准   高品", 170},
        {"artist_pic", 0}, {"aac", 0},
    };
    SongListView* view = window->SongView();
    QAbstractItemModel* model = view->model();
    // The columns of width 0 are not in the view at all; the others in their order.
    std::vector<QString> shownTitles;
    // Indexes here are the store's eight columns; ShownColumn maps each to its view column or to a
    // negative value when hidden, e.g. rid (4) is hidden and the quality column (5) becomes view
    // column 4, making five view columns in all.
    for (int column = 0; column < 8; ++column) {
        if (columns[column].width > 0)
            shownTitles.push_back(U(columns[column].title));
    }
    ASSERT_EQ(model->columnCount(), static_cast<int>(shownTitles.size()));
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        const int shown = ShownColumn(column);
        ASSERT_EQ(shown < 0, columns[column].width == 0);
        if (shown < 0)
            continue;
        EXPECT_EQ(model->headerData(shown, Qt::Horizontal).toString(), U(columns[column].title));
        // The view column must equal the column's place among the shown ones, so the hidden
        // columns only drop out and never reorder the rest.
        EXPECT_EQ(shownTitles[static_cast<size_t>(shown)], U(columns[column].title));
        EXPECT_FALSE(view->isColumnHidden(shown));
        EXPECT_EQ(view->columnWidth(shown), columns[column].width);
        EXPECT_EQ(
            model->headerData(shown, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
    }
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view->isSortingEnabled());
    // Sections that cannot be clicked give the user no way to sort.
    EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(view->horizontalHeader()->isHidden());
}

TEST_F(MainWindowTest, HeaderClickChangesNothing)
{
    ShowAndActivate();
    FillRows(3);
    QHeaderView* header = window->SongView()->horizontalHeader();
    // Ten pixels into the name column's header section, halfway down the header.
    const QPoint onName(header->sectionViewportPosition(kColumnName) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
    QCoreApplication::processEvents();
    QAbstractItemModel* model = window->SongView()->model();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->index(row, ShownColumn(kColumnName)).data().toString(),
                  QStringLiteral("song %1").arg(row + 1));
    // The click selects no row and starts no resolution.
    EXPECT_EQ(songs.SelectedRow(), kNoRow);
    EXPECT_EQ(calls.startResolution, 0);
}

TEST_F(MainWindowTest, QualityButtonsAreOneGroupAboveTheHeader)
{
    ShowAndActivate();
    QRadioButton* standard = window->StandardQualityButton();
    QRadioButton* high = window->HighQualityButton();
    EXPECT_TRUE(standard->isChecked());
    EXPECT_FALSE(high->isChecked());
    // Visible above the list: the widget under each mark is the button itself.
    for (QRadioButton* button : {standard, high}) {
        EXPECT_TRUE(button->isVisible());
        // childAt at each button's centre returns the button, so the list view does not cover it.
        EXPECT_EQ(window->childAt(button->geometry().center()), button);
    }
    const struct {
        QRadioButton* click;
        bool standardChecked;
    } steps[] = {{high, false}, {high, false}, {standard, true}, {high, false}};
    for (const auto& step : steps) {
        // Clicking the already checked high button leaves the group unchanged; the two buttons are
        // exclusive. (6, 6) lies inside the 12 by 12 button.
        QTest::mouseClick(step.click, Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_EQ(standard->isChecked(), step.standardChecked);
        EXPECT_EQ(high->isChecked(), !step.standardChecked);
    }
}

// Column 5's title puts "标准" and "高品" right after the two marks, with nothing drawn in
// the gaps before the marks.
TEST_F(MainWindowTest, QualityWordsSitBesideTheMarks)
{
    ShowAndActivate();
    const QImage image = window->grab().toImage();
    // Any pixel with lightness below 100 in rows 13 to 24, from left up to but not including
    // right, counts as drawn text; these rows match the buttons' vertical span.
    auto hasText = [&image](int left, int right) {
        for (int x = left; x < right; ++x) {
            for (int y = 13; y < 25; ++y) {
                if (image.pixelColor(x, y).lightness() < 100)
                    return true;
            }
        }
        return false;
    };
    // The marks sit at 505 to 516 and 547 to 558, so each word starts two pixels after its mark
    // and the gaps end one pixel before each mark.
    const struct {
        const char* what;
        int left;
        int right;
        bool text;
    } spans[] = {
        {"gap before the first mark", 497, 504, false},
        {"标准", 519, 543, true},
        {"gap before the second mark", 544, 546, false},
        {"高品", 561, 585, true},
    };
    for (const auto& span : spans)
        EXPECT_EQ(hasText(span.left, span.right), span.text) << span.what;
}

TEST_F(MainWindowTest, MenuEntriesInOrder)
{
    QMenu* menu = window->SongMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), U("菜单"));
    // The null entry stands for the separator at index 4.
    const char* expected[] = {"试听歌曲", "下载歌曲",     "复制歌曲地址", "定位歌曲文件",
                              nullptr,    "更改保存目录", "厉害了我的歌"};
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // The separator is checked for being enabled and visible as well.
        EXPECT_TRUE(actions[i]->isEnabled());
        EXPECT_TRUE(actions[i]->isVisible());
        if (!expected[i]) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        EXPECT_FALSE(actions[i]->isSeparator());
        EXPECT_EQ(actions[i]->text(), U(expected[i]));
    }
}

TEST_F(MainWindowTest, MenuEntriesRunTheirHandlers)
{
    const QList<QAction*> actions = window->SongMenu()->actions();
    using Counter = int HandlerCalls::*;
    const struct {
        int entry;
        Counter counter;
    } cases[] = {
        {0, &HandlerCalls::preview},
        {1, &HandlerCalls::download},
        {2, &HandlerCalls::copyAddress},
        {3, &HandlerCalls::locateFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // A copy taken before triggering; the sum below proves that exactly one handler ran, not
        // also another.
        const HandlerCalls before = calls;
        actions[c.entry]->trigger();
        EXPECT_EQ(calls.*c.counter, before.*c.counter + 1);
        EXPECT_EQ(calls.search + calls.startResolution + calls.preview + calls.download
                      + calls.copyAddress + calls.locateFile,
                  before.search + before.startResolution + before.preview + before.download
                      + before.copyAddress + before.locateFile + 1);
    }
    // None of these four entries shows a message box.
    EXPECT_TRUE(desktop.Messages().empty());
}

TEST_F(MainWindowTest, JokeEntryShowsItsMessageAndChangesNothing)
{
    saveFolder.Set(FilePath("/kept"));
    // Triggered twice to show that each trigger shows its message again.
    window->SongMenu()->actions()[6]->trigger();
    window->SongMenu()->actions()[6]->trigger();
    const auto messages = desktop.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const RecordedMessage& message : messages) {
        EXPECT_EQ(message.text, Gbk("对不起，我已经有女朋友了！"));
        // The icon value is compared as a plain number.
        EXPECT_EQ(static_cast<int>(message.icon), 48);
    }
    EXPECT_EQ(saveFolder.Get(), FilePath("/kept"));
    // The joke entry neither asks for a folder nor touches the stored one.
    EXPECT_TRUE(desktop.FolderPrompts().empty());
}

TEST_F(MainWindowTest, ChangeFolderEntryAsksAndStores)
{
    desktop.folderBrowserAnswer = FilePath("/data/下载");
    window->SongMenu()->actions()[5]->trigger();
    EXPECT_EQ(desktop.FolderPrompts().size(), 1u);
    EXPECT_EQ(saveFolder.Get(), FilePath("/data/下载"));
    // The chosen folder is written GBK-encoded to zevo.ini in the program directory, under section
    // "a", key "a".
    EXPECT_EQ(ReadIniFile(system.programDirectory.Join(FilePath("zevo.ini"))).Value("a", "a", ""),
              Gbk("/data/下载"));
}

TEST_F(MainWindowTest, SearchBoxClearsOnEveryFocus)
{
    ShowAndActivate();
    SearchEdit* search = window->SearchBox();
    EXPECT_EQ(search->text(), U("让我们一起微笑吧"));
    // After showing, the box has no focus and still holds its initial text.
    EXPECT_FALSE(search->hasFocus());

    search->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(search->hasFocus());
    // Gaining focus for any reason empties the box.
    EXPECT_EQ(search->text(), QString());

    QTest::keyClicks(search, QStringLiteral("abc"));
    EXPECT_EQ(search->text(), QStringLiteral("abc"));
    // Still focused: typing keeps the text.
    QTest::keyClick(search, Qt::Key_D);
    EXPECT_EQ(search->text(), QStringLiteral("abcd"));

    window->SearchButton()->setFocus(Qt::TabFocusReason);
    // Losing focus keeps what was typed; only the next focus-in clears it.
    EXPECT_EQ(search->text(), QStringLiteral("abcd"));
    search->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(search->text(), QString());
    // Neither focus changes nor typing start a search.
    EXPECT_EQ(calls.search, 0);
}

// The box's own context menu takes the focus while it is open; its return is no new entry
// into the box, so the keyword and its selection survive for the menu's actions.
TEST_F(MainWindowTest, SearchBoxContextMenuCopiesTheKeyword)
{
    ShowAndActivate();
    SearchEdit* search = window->SearchBox();
    search->setFocus(Qt::MouseFocusReason);
    search->insert(U("周杰伦")); // typed through an input method
    search->selectAll();
    // A known clipboard value, so the check at the end proves the copy happened.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const QPoint inside = search->rect().center();
    MovePointerTo(search->mapToGlobal(inside)); // the right-click's place

    bool copyClicked = false;
    // The zero timer fires on the next turn of the loop, by which time the menu opened by the
    // event below is the active popup.
    QTimer::singleShot(0, search, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* copy = nullptr;
        // The Copy action is found by its text with the shortcut part after the tab and the
        // mnemonic ampersand removed.
        for (QAction* action : menu->actions()) {
            // "&Copy\tCtrl+C", untranslated under the test's locale
            if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'))
                == QStringLiteral("Copy"))
                copy = action;
        }
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->isEnabled());
        // A click as the user makes it: the menu closes, then the action runs.
        ClickMenuEntry(menu, copy);
        copyClicked = true;
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, search->mapToGlobal(inside));
    QApplication::sendEvent(search, &request); // opens the menu without waiting for it

    // qWaitFor turns the event loop until the timer's callback has clicked Copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return copyClicked; }, 5000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The offscreen platform leaves no window active after a popup; the box is still the
    // window's focus.
    EXPECT_EQ(window->focusWidget(), search);
    EXPECT_EQ(search->text(), U("周杰伦"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), U("周杰伦"));
}

// The whole road from the keyboard: the Menu key opens the real menu at the current row,
// and arrow keys and Enter choose an entry of it.
TEST_F(MainWindowTest, MenuKeyOpensTheMenuWhoseEntriesTheKeyboardChooses)
{
    // The real desktop rather than the fake, so the menu actually pops up; RegisterMenu ties the
    // song menu to the window's menu.
    QtDesktop shown;
    MainWindowHandlers handlers;
    int downloads = 0;
    std::vector<int> selected;
    // Records which row is selected at the moment the download handler runs.
    handlers.download = [&] {
        ++downloads;
        selected.push_back(songs.SelectedRow());
    };
    MainWindow keyboardWindow(system, shown, shown, saveFolder, songs, handlers);
    shown.RegisterMenu(ProgramMenu::Song, keyboardWindow.SongMenu());
    keyboardWindow.show();
    keyboardWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keyboardWindow));
    FillRows(4);
    SongListView* view = keyboardWindow.SongView();
    view->setFocus(Qt::TabFocusReason);
    // NoUpdate makes row 3 current without selecting it; the test expects the Menu key path to end
    // with row 3 selected when the download runs.
    view->selectionModel()->setCurrentIndex(view->model()->index(3, ShownColumn(kColumnName)),
                                            QItemSelectionModel::NoUpdate);
    const QRect cell = view->visualRect(view->model()->index(3, ShownColumn(kColumnNumber)));
    // The menu's expected top-left corner: the left edge of row 3's number cell, one pixel below
    // its last row, since QRect::bottom is top plus height minus one.
    const QPoint corner = view->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));

    QPoint menuAt;
    bool chosen = false;
    QTimer::singleShot(0, view, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menuAt = menu->pos();
        // The first Down lands on the first entry, the second on the download entry.
        QTest::keyClick(menu, Qt::Key_Down); // 试听歌曲
        QTest::keyClick(menu, Qt::Key_Down); // 下载歌曲
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
    });
    QTest::keyClick(view, Qt::Key_Menu);

    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && downloads > 0; }, 5000));
    // The menu opened at the current row, not at the pointer.
    EXPECT_EQ(menuAt, corner);
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(selected, std::vector<int>{3});
}

// Coming back to the window is a new entry into the box, as on the original platform.
TEST_F(MainWindowTest, SearchBoxClearsWhenTheWindowIsActivatedAgain)
{
    ShowAndActivate();
    SearchEdit* search = window->SearchBox();
    search->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(search, QStringLiteral("abc"));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Switching to another window keeps the text; only coming back clears it.
    EXPECT_EQ(search->text(), QStringLiteral("abc"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Reactivation returns focus to the box, and that focus-in clears it.
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->text(), QString());
}

TEST_F(MainWindowTest, EnterAndButtonRunTheSearch)
{
    ShowAndActivate();
    SearchEdit* search = window->SearchBox();
    search->setFocus();
    const struct {
        Qt::Key key;
        // Running total of searches after each key: only Return and the keypad's Enter start one,
        // so A, Escape and Tab leave the count as it was.
        int searches;
    } keys[] = {{Qt::Key_A, 0},
                {Qt::Key_Return, 1},
                {Qt::Key_Escape, 1},
                {Qt::Key_Enter, 2},
                {Qt::Key_Tab, 2}};
    for (const auto& k : keys) {
        QTest::keyClick(search, k.key);
        EXPECT_EQ(calls.search, k.searches) << k.key;
    }
    QTest::mouseClick(window->SearchButton(), Qt::LeftButton);
    // The button makes the third search; none of this starts a resolution.
    EXPECT_EQ(calls.search, 3);
    EXPECT_EQ(calls.startResolution, 0);
}

} // namespace
} // namespace zevo::test
