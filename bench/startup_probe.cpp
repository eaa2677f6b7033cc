// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program started exactly as main() starts it (MainWindow built, its settings loaded,
// shown centred by RunProgram), which prints "shown" after the window's first paint and
// ends there.

#include <QApplication>

#include "gui/program.h"
#include "shown_marker.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zevo::Program program;
    zevo::bench::ShownMarker marker;
    program.Window().installEventFilter(&marker);
    return zevo::RunProgram(program);
}
