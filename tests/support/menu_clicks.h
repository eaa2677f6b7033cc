// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Clicks on popup menus as a user makes them. A menu notes where the pointer was when it
// opened and, since Qt 6.8, takes a press that comes with no pointer movement since then as
// a click that closes it, not as a choice. A user's pointer is where the click that opened
// the menu was, then moves onto the entry: these helpers move it the same way, through the
// platform, so that Qt knows the pointer's place as it would from a real mouse.

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPoint>
#include <QTest>

namespace zevo::test {

inline void MovePointerTo(QPoint global)
{
    QCursor::setPos(global);
    QCoreApplication::processEvents();
}

// The pointer onto the entry of the open menu, then the button down and up there.
inline void ClickMenuEntry(QMenu* menu, QAction* entry, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint centre = menu->actionGeometry(entry).center();
    MovePointerTo(menu->mapToGlobal(centre));
    QTest::mouseClick(menu, button, {}, centre);
}

// The entry of `menu` that reads `utf8`, or null when it has none.
inline QAction* MenuEntry(const QMenu* menu, const char* utf8)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromUtf8(utf8))
            return action;
    }
    return nullptr;
}

} // namespace zevo::test
