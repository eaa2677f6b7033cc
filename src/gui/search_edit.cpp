#include "gui/search_edit.h"

#include <QKeyEvent>

namespace zevo {

void SearchEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    clear();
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
