// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up anchor: the least a Qt 6 widgets program does to show a main window.

#include <QApplication>
#include <QMainWindow>

#include "shown_marker.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    zevo::bench::ShownMarker marker;
    window.installEventFilter(&marker);
    window.show();
    return QApplication::exec();
}
