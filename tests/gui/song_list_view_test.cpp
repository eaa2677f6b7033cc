// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionProgressBar>

#include <vector>

#include "gui/song_list_delegate.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "text/gbk.h"
#include "widget_test_support.h"

namespace zevo::test {
namespace {

using SongListViewTest = MainWindowFixture;

// The centre of the row's name cell, in viewport coordinates, which is what visualRect gives; the
// clicks therefore go to view->viewport() and not to the view itself.
QPoint RowCentre(SongListView* view, int row)
{
    return view->visualRect(view->model()->index(row, ShownColumn(kColumnName))).center();
}

// Below the last row: empty space of the list.
QPoint EmptySpace(SongListView* view)
{
    const int rows = view->model()->rowCount();
    // This uses the last row's name cell and goes 30 pixels below its bottom edge, at the same x.
    // It needs at least one row, and a viewport tall enough that this point still lies inside it.
    const QRect last = view->visualRect(view->model()->index(rows - 1, ShownColumn(kColumnName)));
    return QPoint(last.center().x(), last.bottom() + 30);
}

// Each left click sets the selection before startResolution runs. A click on empty space clears
// the selection but still calls the handler, which then records kNoRow. Clicking row 4 twice
// resolves it twice.
TEST_F(SongListViewTest, LeftClicksSelectThenStartResolution)
{
    ShowAndActivate();
    FillRows(5);
    SongListView* view = window->SongView();
    ASSERT_EQ(view->model()->rowCount(), 5);

    const struct {
        const char* name;
        int row; // kNoRow: click empty space
    } clicks[] = {{"row 2", 2}, {"row 0", 0},       {"empty space", kNoRow},
                  {"row 4", 4}, {"row 4 again", 4}, {"empty again", kNoRow}};
    std::vector<int> expected;
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        const QPoint at = click.row == kNoRow ? EmptySpace(view) : RowCentre(view, click.row);
        // This checks the chosen point really hits or misses a row, so a later failure points at
        // the handlers and not at the geometry.
        ASSERT_EQ(view->indexAt(at).isValid(), click.row != kNoRow);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        expected.push_back(click.row);
        // The handler saw the new selection already.
        EXPECT_EQ(calls.selectedAtResolution, expected);
        EXPECT_EQ(songs.SelectedRow(), click.row);
        // The store's selected row and the view's selection model agree after every click: one
        // selected row, or none for empty space.
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), click.row == kNoRow ? 0 : 1);
    }
    // Left clicks never open the menu.
    EXPECT_EQ(windows.PopupCount(), 0);
}

// A right click opens the menu whether it lands on a row or not. It selects the row under the
// pointer, or clears the selection, and it never starts a resolution.
TEST_F(SongListViewTest, RightClickAnywhereOpensTheMenu)
{
    ShowAndActivate();
    FillRows(3);
    SongListView* view = window->SongView();
    windows.mousePosition = {321, 123};
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, RowCentre(view, 1));
    EXPECT_EQ(windows.PopupCount(), 1);
    EXPECT_EQ(songs.SelectedRow(), 1);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, EmptySpace(view));
    EXPECT_EQ(windows.PopupCount(), 2);
    EXPECT_EQ(songs.SelectedRow(), kNoRow);
    EXPECT_EQ(calls.startResolution, 0);
}

// Row 1 is resolved twice and both calls see it selected. The double-click press counts as the
// second click of the pair; it is neither dropped nor turned into a third call.
TEST_F(SongListViewTest, DoubleClickStartsTwoResolutions)
{
    ShowAndActivate();
    FillRows(3);
    SongListView* view = window->SongView();
    // As the platform delivers it: press, release, double-click press, release.
    const QPoint at = RowCentre(view, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(calls.selectedAtResolution, (std::vector<int>{1, 1}));
}

// After one click gives the view focus, arrow keys and End only move the selection. With 4 rows,
// End lands on row 3.
TEST_F(SongListViewTest, KeyboardMovesSelectionWithoutGestures)
{
    ShowAndActivate();
    FillRows(4);
    SongListView* view = window->SongView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 0));
    // A single resolution after the click makes the final count of 1 show that the keys added
    // none.
    ASSERT_EQ(calls.startResolution, 1);
    ASSERT_TRUE(view->hasFocus());
    const struct {
        Qt::Key key;
        int row;
    } keys[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, 3}};
    for (const auto& k : keys) {
        QTest::keyClick(view, k.key);
        EXPECT_EQ(songs.SelectedRow(), k.row);
    }
    EXPECT_EQ(calls.startResolution, 1);
    EXPECT_EQ(windows.PopupCount(), 0);
}

// Where the menu of a row opened from the keyboard belongs: the row's lower left corner.
QPoint RowMenuCorner(SongListView* view, int row)
{
    // QRect::bottom is the last pixel row inside the cell, so bottom + 1 is the first pixel just
    // below it. The point is mapped to global coordinates because popup points are recorded as
    // screen positions.
    const QRect cell = view->visualRect(view->model()->index(row, ShownColumn(kColumnNumber)));
    return view->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
}

// From the keyboard alone: on the current row, Enter (either key) resolves it as a click
// does, and the Menu key or Shift+F10 opens "菜单" at the row, not at the pointer. The row
// becomes the selected one first, so the routines read the row the user sees as current.
TEST_F(SongListViewTest, KeyboardResolvesAndOpensTheMenuAtTheCurrentRow)
{
    ShowAndActivate();
    FillRows(6);
    SongListView* view = window->SongView();
    // The view takes focus from the keyboard; no click is used, so startResolution stays at 0
    // until Enter.
    view->setFocus(Qt::TabFocusReason);
    // The fake pointer is set away from the list, so a menu placed at the pointer would fail the
    // corner check below.
    windows.mousePosition = {321, 123};
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), 2);
    ASSERT_EQ(calls.startResolution, 0);
    // The current row without a selection (Ctrl+Space takes it away on a desktop).
    view->selectionModel()->clearSelection();
    // The current index stays on row 2 while nothing is selected. Enter must therefore work from
    // the current row, not from the selection.
    ASSERT_EQ(songs.SelectedRow(), kNoRow);

    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(calls.selectedAtResolution, (std::vector<int>{2}));
    EXPECT_EQ(songs.SelectedRow(), 2);
    // The keypad Enter key arrives with KeypadModifier and must act like Return.
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(calls.selectedAtResolution, (std::vector<int>{2, 2}));

    const struct {
        const char* what;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } menuKeys[] = {{"Menu key", 4, Qt::Key_Menu, {}},
                    {"Shift+F10", 1, Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : menuKeys) {
        SCOPED_TRACE(k.what);
        const int popups = windows.PopupCount();
        // NoUpdate moves only the current index. The selection that is checked afterwards must
        // come from the menu key itself.
        view->selectionModel()->setCurrentIndex(
            view->model()->index(k.row, ShownColumn(kColumnName)), QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, k.key, k.modifiers);
        ASSERT_EQ(windows.PopupCount(), popups + 1);
        const ScreenPoint at = windows.PopupPoints().back();
        EXPECT_EQ(QPoint(at.x, at.y), RowMenuCorner(view, k.row));
        EXPECT_EQ(songs.SelectedRow(), k.row);
    }
    // F10 alone is no menu key.
    QTest::keyClick(view, Qt::Key_F10);
    // F10 without Shift opened nothing. The two resolutions are the two Enter presses, so the menu
    // keys resolved nothing.
    EXPECT_EQ(windows.PopupCount(), 2);
    EXPECT_EQ(calls.startResolution, 2);
}

// FillRows clears the store before adding rows. Row 2 still exists afterwards, yet the selection
// is reset to kNoRow.
TEST_F(SongListViewTest, NewSearchClearsTheSelection)
{
    ShowAndActivate();
    FillRows(3);
    QTest::mouseClick(window->SongView()->viewport(), Qt::LeftButton, {},
                      RowCentre(window->SongView(), 2));
    ASSERT_EQ(songs.SelectedRow(), 2);
    FillRows(5);
    EXPECT_EQ(songs.SelectedRow(), kNoRow);
}

QColor PixelAt(QWidget* widget, QPoint at)
{
    // grab renders the widget into a pixmap; the point is in the widget's own coordinates.
    return widget->grab().toImage().pixelColor(at);
}

TEST_F(SongListViewTest, SelectionIsDrawnOnlyWhileFocused)
{
    ShowAndActivate();
    FillRows(3);
    SongListView* view = window->SongView();
    // FillRows writes only the number and name columns, so the album cell holds no text.
    const QRect cell = view->visualRect(view->model()->index(1, ShownColumn(kColumnAlbum)));
    // Empty album cell: only background, no text, at its centre.
    const QPoint probe = cell.center();
    const QColor unselected = PixelAt(view->viewport(), probe);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, probe);
    ASSERT_TRUE(view->hasFocus());
    const QColor focused = PixelAt(view->viewport(), probe);
    EXPECT_NE(focused, unselected);

    // Moving focus away keeps the row selected in the store, but the cell must then be drawn
    // exactly as before the click.
    window->SearchButton()->setFocus();
    ASSERT_FALSE(view->hasFocus());
    EXPECT_EQ(songs.SelectedRow(), 1);
    EXPECT_EQ(PixelAt(view->viewport(), probe), unselected);
}

// Notes the progress bars a widget draws.
class ProgressBarRecorder : public QProxyStyle {
public:
    // Each progress bar option is copied before the normal drawing happens, so tests can read the
    // text and textVisible that the delegate passed in. The field is mutable because drawControl
    // is const.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ProgressBar) {
            if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option))
                bars.push_back(*bar);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::vector<QStyleOptionProgressBar> bars;
};

// The bar must not hide the status: it carries the text with the percentage.
TEST_F(SongListViewTest, DownloadBarShowsTheStatusWithThePercentage)
{
    // The window is only shown and exposed, not activated; painting needs nothing more.
    FillRows(1);
    songs.SetSelectedRow(0);
    const RowRef ref = songs.SelectedRowRef();
    songs.SetStatusWithProgress(ref, Gbk("歌曲下载中..."));
    SongListView* view = window->SongView();
    ProgressBarRecorder recorder;
    view->setStyle(&recorder);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The percentage is appended after a space for 0 to 100. With -1 the bar carries the status
    // text alone.
    const struct {
        int percent;
        const char* text;
    } cases[] = {{42, "歌曲下载中... 42%"},
                 {0, "歌曲下载中... 0%"},
                 {100, "歌曲下载中... 100%"},
                 {-1, "歌曲下载中..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        songs.SetProgress(ref, c.percent);
        QCoreApplication::processEvents();
        // Clearing first means bars.back() comes from the grab below, which repaints only the
        // status cell.
        recorder.bars.clear();
        view->viewport()->grab(
            view->visualRect(view->model()->index(0, ShownColumn(kColumnMp3OrStatus))));
        ASSERT_FALSE(recorder.bars.empty());
        EXPECT_TRUE(recorder.bars.back().textVisible);
        EXPECT_EQ(recorder.bars.back().text, QString::fromUtf8(c.text));
    }
    // setStyle does not take ownership. The recorder is a local that dies when the test ends,
    // while the window lives until TearDown, so the view is returned to the application style
    // first.
    view->setStyle(nullptr);
}

// Only a status started with SetStatusWithProgress draws a bar. A plain status on row 1 and a
// non-status cell of row 0 draw none, and the progress writes leave the stored text untouched.
TEST_F(SongListViewTest, DownloadingStatusDrawsProgressAndKeepsTheText)
{
    FillRows(2);
    static const Text downloading = Gbk("歌曲下载中...");
    songs.SetSelectedRow(0);
    const RowRef ref = songs.SelectedRowRef();
    songs.SetStatusWithProgress(ref, downloading);
    songs.SetCell(1, kColumnMp3OrStatus, Gbk("下载成功"));
    QCoreApplication::processEvents();

    SongListView* view = window->SongView();
    QAbstractItemModel* model = view->model();
    const QModelIndex busy = model->index(0, ShownColumn(kColumnMp3OrStatus));
    EXPECT_TRUE(SongListDelegate::ShowsProgress(busy));
    EXPECT_FALSE(SongListDelegate::ShowsProgress(model->index(1, ShownColumn(kColumnMp3OrStatus))));
    EXPECT_FALSE(SongListDelegate::ShowsProgress(model->index(0, ShownColumn(kColumnName))));
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), downloading);

    // Paint the cell at several progress values: the drawing follows the progress.
    window->resize(window->size());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto render = [&](int percent) {
        songs.SetProgress(ref, percent);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->index(0, ShownColumn(kColumnMp3OrStatus))
                      .data(SongListModel::ProgressRole)
                      .toInt(),
                  percent);
        const QRect cell = view->visualRect(model->index(0, ShownColumn(kColumnMp3OrStatus)));
        return view->viewport()->grab(cell).toImage();
    };
    // Progress values 0, 50 and 100 must each change the drawing, and -1 must draw differently
    // from 50.
    const QImage empty = render(0);
    const QImage half = render(50);
    const QImage full = render(100);
    const QImage busyBar = render(-1);
    EXPECT_NE(empty, half);
    EXPECT_NE(half, full);
    EXPECT_NE(busyBar, half);
    EXPECT_EQ(songs.GetCell(0, kColumnMp3OrStatus), downloading);

    // A finished download shows its status text again: the cell looks like plain text.
    songs.SetCell(0, kColumnMp3OrStatus, Gbk("下载成功"));
    QCoreApplication::processEvents();
    const QImage done =
        view->viewport()
            ->grab(view->visualRect(model->index(0, ShownColumn(kColumnMp3OrStatus))))
            .toImage();
    const QImage other =
        view->viewport()
            ->grab(view->visualRect(model->index(1, ShownColumn(kColumnMp3OrStatus))))
            .toImage();
    // The rows compare equal pixel for pixel. Selected row 0 looks like row 1 because the view was
    // never focused, and a selection is drawn only while focused.
    EXPECT_EQ(done, other);
}

// The bar follows the row's progress state, not the text: the same text written as a plain
// status draws none, and a status written over a running download ends the bar for good.
TEST_F(SongListViewTest, BarFollowsTheRowsProgressNotItsText)
{
    // Row 0 gets the same text through SetCell and row 1 through SetStatusWithProgress; only row 1
    // has a bar.
    FillRows(2);
    static const Text downloading = Gbk("歌曲下载中...");
    songs.SetCell(0, kColumnMp3OrStatus, downloading);
    songs.SetSelectedRow(1);
    const RowRef ref = songs.SelectedRowRef();
    songs.SetStatusWithProgress(ref, downloading);
    QCoreApplication::processEvents();
    QAbstractItemModel* model = window->SongView()->model();
    EXPECT_FALSE(SongListDelegate::ShowsProgress(model->index(0, ShownColumn(kColumnMp3OrStatus))));
    EXPECT_TRUE(SongListDelegate::ShowsProgress(model->index(1, ShownColumn(kColumnMp3OrStatus))));

    // SetCell on the status ends row 1's progress state. A later SetProgress of 70 does not bring
    // the bar back.
    songs.SetCell(1, kColumnMp3OrStatus, Gbk("歌曲获取中..."));
    songs.SetProgress(ref, 70);
    QCoreApplication::processEvents();
    EXPECT_FALSE(SongListDelegate::ShowsProgress(model->index(1, ShownColumn(kColumnMp3OrStatus))));
}

} // namespace
} // namespace zevo::test
