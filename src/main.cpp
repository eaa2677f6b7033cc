// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>

#include <cstdio>
#include <cstring>

#include <signal.h>

#include "gui/media_environment.h"
#include "gui/program.h"

int main(int argc, char** argv)
{
    // The window takes no command line; only the version is asked of it, as of any program.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("zevo " ZEVO_VERSION);
        return 0;
    }
    // A file size limit fails a write as a full disk does, instead of ending the program
    // with the songs it is writing.
    ::signal(SIGXFSZ, SIG_IGN);
    // While the process has one thread: the environment must not change once threads run.
    zevo::PreferCurlHttpSource();
    QApplication app(argc, argv);
    zevo::Program program;
    // Returns once MainWindow has closed and every job has ended.
    return zevo::RunProgram(program);
}
