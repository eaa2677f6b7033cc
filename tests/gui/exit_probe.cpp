// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, with two jobs blocked at the moment its window is
// closed: one in a network read that never gets an answer (the address comes as the only
// argument), one waiting for a message box on the GUI thread. Prints "folder <SaveFolder>"
// and "ready <live jobs>" once both are blocked, and closes MainWindow when a line
// arrives on standard input: "close" from the loop, "close-in-pump" from within a routine
// that keeps pumping events until the program ends (as a local event loop does),
// "close-in-search" while a search waits for the silent server, "close-in-preview" while
// the preview's player waits for it to send the song. Then it leaves through the program's
// own exit path and returns from main.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "gui/program.h"
#include "gui/search_edit.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "os/job_threads.h"
#include "qt_jobs/gui_thread.h"
#include "text/gbk.h"
#include "web/http_file.h"

namespace {

bool MessageBoxShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::string address = argv[1];

    zevo::Program program;
    zevo::LocalSystem& system = program.System();
    zevo::Messages& messages = program.Context().messages;
    // The probe's own jobs, ended after the program's: they end by their cancel alone.
    zevo::JobThreads jobs;
    jobs.Start([address] { zevo::HttpReadFile(address); });
    jobs.Start(
        [&messages] { messages.MessageBox(zevo::Gbk("请稍候"), zevo::MessageIcon::Information); });

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!MessageBoxShown() || system.LiveWorkers() < 2)
            return;
        poll.stop();
        std::printf("folder %s\nready %d\n",
                    program.Window().SaveFolderEdit()->text().toUtf8().constData(),
                    system.LiveWorkers());
        std::fflush(stdout);
    });
    poll.start(20);

    // The silent server's host:port, for the search.
    const std::string afterScheme = address.substr(address.find("//") + 2);
    const std::string host = afterScheme.substr(0, afterScheme.find('/'));
    std::thread([&program, host] {
        std::string line;
        std::getline(std::cin, line);
        const bool inPump = line == "close-in-pump";
        const bool inSearch = line == "close-in-search";
        const bool inPreview = line == "close-in-preview";
        zevo::PostToGuiThread([&program, inPump, inSearch, inPreview, host] {
            if (inPreview) {
                zevo::SongListStore& songs = program.Songs();
                const int row = songs.AppendRow({});
                songs.SetCell(row, zevo::kColumnAac, "http://" + host + "/never.aac");
                program.Window().SongView()->SongModel()->SyncWithStore();
                program.Window().SongView()->selectRow(row);
                QTimer::singleShot(300, &program.Window(),
                                   [&program] { program.Window().close(); });
                program.Preview().PreviewSong();
                return;
            }
            if (inSearch) {
                program.Context().hosts = zevo::ServiceHosts{host, host};
                program.Window().SearchBox()->setText(QStringLiteral("x"));
                program.Window().SearchButton()->click();
            }
            if (!inPump) {
                program.Window().close();
                return;
            }
            // A routine on the GUI thread that pumps events until its work is done, which the
            // window's close ends, as a cancel ends a wait.
            bool closed = false;
            QObject::connect(&program.Window(), &zevo::MainWindow::closing, &program.Window(),
                             [&closed] { closed = true; });
            QTimer::singleShot(0, &program.Window(), [&program] { program.Window().close(); });
            while (!closed) {
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
        });
    }).detach();

    const int code = zevo::RunProgram(program);
    jobs.CancelAll();
    return code;
}
