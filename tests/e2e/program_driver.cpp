// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "core/song_list.h"
#include "gui/search_edit.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_view.h"
#include "qt_text/qt_text.h"
#include "support/menu_clicks.h"

namespace zevo::test {
namespace {

// Milliseconds the poll in ChooseMenuEntry keeps looking for a popup after it starts; past this it
// stops, and nothing is picked.
constexpr int kMenuOpenTimeoutMs = 5000;

// Any character above 0x7e, including DEL, makes the text non-ASCII; an empty text counts as
// ASCII.
bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// Every 10 ms the timer scans all top-level widgets, so a box is closed within about one tick of
// showing.
MessageBoxCloser::MessageBoxCloser()
{
    m_timer.setInterval(10);
    // The timer is the context object, so the scan stops when the closer and its timer are
    // destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // Marked on the box: a later box may take a closed one's address.
            if (box && box->isVisible() && !box->property("zevoE2eClosed").toBool()) {
                box->setProperty("zevoE2eClosed", true);
                m_texts.append(box->text());
                // done() ends the box as an OK click would, returning from its exec so the code
                // that showed it goes on.
                box->done(QMessageBox::Ok);
            }
        }
    });
    m_timer.start();
}

QString ProgramDriver::Search(const QString& keyword)
{
    SearchEdit* edit = m_program.Window().SearchBox();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    // Read here because the click clears the box, so a caller can check it was emptied before
    // typing.
    const QString afterClick = edit->text();
    if (IsAscii(keyword)) {
        QTest::keyClicks(edit, keyword);
    } else {
        // The whole keyword arrives in a single event, so it is inserted in one step rather than
        // character by character.
        QInputMethodEvent commit;
        commit.setCommitString(keyword);
        QApplication::sendEvent(edit, &commit);
    }
    // Enter is what starts the search; typing alone only fills the box.
    QTest::keyClick(edit, Qt::Key_Return);
    return afterClick;
}

int ProgramDriver::RowCount() const
{
    return m_program.Window().SongView()->model()->rowCount();
}

QString ProgramDriver::Cell(int row, int column) const
{
    // The columns the list does not show are read from the store.
    const int shown = ShownColumn(column);
    // ShownColumn maps a store column to the view's column and gives a negative value when the
    // list hides that column.
    if (shown < 0)
        return ToQString(m_program.Songs().GetCell(row, column));
    const QAbstractItemModel* model = m_program.Window().SongView()->model();
    return model->index(row, shown).data(Qt::DisplayRole).toString();
}

int ProgramDriver::RowOf(const QString& name) const
{
    // RowCount is read again on each pass, and the scan ends at the first match, so duplicate
    // names give the lowest row.
    for (int row = 0; row < RowCount(); ++row) {
        if (Cell(row, kColumnName) == name)
            return row;
    }
    return -1;
}

void ProgramDriver::ClickRow(int row, Qt::MouseButton button)
{
    SongListView* view = m_program.Window().SongView();
    // The click lands on the name cell; scrolling first keeps its visualRect inside the viewport,
    // so the centre is a point the view can hit.
    const QModelIndex index = view->model()->index(row, ShownColumn(kColumnName));
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    // The pointer is moved to the cell's global position before the click itself.
    MovePointerTo(view->viewport()->mapToGlobal(centre));
    QTest::mouseClick(view->viewport(), button, {}, centre);
}

bool ProgramDriver::ChooseMenuEntry(int row, const QString& entry)
{
    QMenu* menu = m_program.Window().SongMenu();
    bool picked = false;
    m_lastPopup.clear();
    QElapsedTimer waited;
    waited.start();
    // The menu runs a loop of its own: the entry is picked from inside it.
    QTimer poll;
    poll.setInterval(10);
    // The lambda captures locals by reference; this holds because poll is stopped and destroyed
    // before the function returns.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        // No popup yet: keep polling until the time-out, then stop, so the right-click returns
        // without a choice.
        if (!popup || !popup->isVisible()) {
            if (waited.elapsed() > kMenuOpenTimeoutMs)
                poll.stop();
            return;
        }
        poll.stop();
        m_lastPopup = popup->objectName();
        auto* shown = qobject_cast<QMenu*>(popup);
        QAction* action = nullptr;
        // A later action with the same text replaces an earlier one, so with duplicates the last
        // matching entry is used.
        for (QAction* candidate : shown ? shown->actions() : QList<QAction*>()) {
            if (candidate->text() == entry)
                action = candidate;
        }
        // A different popup, or a missing or disabled entry, is closed so its event loop ends and
        // ClickRow returns; picked stays false.
        if (shown != menu || !action || !action->isEnabled()) {
            popup->close();
            return;
        }
        // Picked only when the click ran the entry: a menu that merely closes is no choice.
        const QMetaObject::Connection ran =
            QObject::connect(action, &QAction::triggered, &poll, [&picked] { picked = true; });
        ClickMenuEntry(menu, action);
        QObject::disconnect(ran);
    });
    poll.start();
    // The right-click blocks while the menu runs its own loop; the poll fires inside that loop and
    // does the picking.
    ClickRow(row, Qt::RightButton);
    poll.stop();
    // Both conditions are needed: the entry ran, and the menu closed afterwards.
    return picked && !menu->isVisible();
}

bool SaveScreenshotIfAsked(QWidget* widget, const char* fileName)
{
    const QString dir = qEnvironmentVariable("ZEVO_SCREENSHOT_DIR");
    // Without the variable nothing is saved, and that counts as success.
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return widget->grab().save(dir + QLatin1Char('/') + QString::fromUtf8(fileName));
}

} // namespace zevo::test
