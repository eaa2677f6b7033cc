// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/search_edit.h"

#include <QAccessible>
#include <QKeyEvent>

namespace zevo {

void SearchEdit::focusInEvent(QFocusEvent* event)
{
    // A popup of the box's own (its context menu) holds the focus only while it is open;
    // getting it back is no new entry into the box, and the menu's Copy still needs the
    // text and its selection. Re-activating the window does count as an entry.
    if (event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // Qt tells of the focus only after this handler. A screen reader that hears of the
    // text going, its selection or its cursor first takes the box for its place without
    // naming it (Orca then says only that the text was unselected), so the entry is not
    // told: the reader hears of the focus and reads the empty box as it is then.
    const QAccessible::UpdateHandler told =
        QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    // Emptied first, so there is nothing to select on the way in.
    clear();
    QLineEdit::focusInEvent(event);
    QAccessible::installUpdateHandler(told);
}

void SearchEdit::keyPressEvent(QKeyEvent* event)
{
    // Both Enter keys are key code 13 to the program.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit searchRequested();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zevo
