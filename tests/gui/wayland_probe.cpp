// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, on whatever platform it is started on (a Wayland
// compositor, for the test). Prints "platform <name>" and "shown" once MainWindow is on
// screen, then opens "菜单" and picks "厉害了我的歌" in it (directly, when the compositor
// grants the popup no place: "menu not shown"), prints "message <text>" for the box that
// comes, closes it and ends with status 0.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "gui/program.h"
#include "support/menu_clicks.h"

namespace {

void Say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zevo::Program program;
    Say("platform " + QGuiApplication::platformName().toUtf8());

    // The box of the joke: noted and closed as a user would; then the program ends.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &boxes, [&program] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                Say("message " + box->text().toUtf8());
                box->done(QMessageBox::Ok);
                QTimer::singleShot(0, &program.Window(), [&program] { program.Window().close(); });
            }
        }
    });
    boxes.start(20);

    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &shown, [&shown, &program] {
        QWindow* window = program.Window().windowHandle();
        if (!window || !window->isExposed())
            return;
        shown.stop();
        Say("shown");
        QMenu* menu = program.Window().SongMenu();
        // Once the menu is open, its entry is picked; a compositor may refuse a popup that
        // no input event asked for, and the entry is then triggered as the menu would.
        QTimer::singleShot(1000, menu, [menu] {
            QAction* joke = zevo::test::MenuEntry(menu, "厉害了我的歌");
            if (!menu->isVisible()) {
                Say("menu not shown");
                joke->trigger();
                return;
            }
            Say("menu shown");
            // Chosen from the keyboard, as the open menu takes it.
            menu->setActiveAction(joke);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        });
        program.Window().ShowSongMenu();
    });
    shown.start(20);

    return zevo::RunProgram(program);
}
