// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, pointed at the service host given as the first argument
// and with the download folder given as the second. Once its loop runs it searches, starts
// ten downloads (six of rows that hold an address, four of rows that do not, which wait for
// their message box) and, a moment later, thirty resolutions, then prints "ready <live workers>". A line on
// standard input closes MainWindow and answers Yes to the question about the running
// downloads; the program then leaves through its own exit path with all that work still in
// flight.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "core/file_services.h"
#include "gui/program.h"
#include "gui/search_edit.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "qt_jobs/gui_thread.h"
#include "support/menu_clicks.h"

namespace {

constexpr int kDownloads = 10;
constexpr int kResolutions = 30;

void TriggerDownload(zevo::Program& program)
{
    zevo::test::MenuEntry(program.Window().SongMenu(), "下载歌曲")->trigger();
}

// Lets the loop run until `done` or `ms` have passed.
void SpinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void StartLoad(zevo::Program& program, const std::string& host)
{
    program.Window().SearchBox()->setText(QStringLiteral("x"));
    program.Window().SearchButton()->click();
    SpinUntil([&program] { return !program.Search().Waiting(); }, 5000);
    zevo::SongListStore& songs = program.Songs();
    zevo::SongListView* view = program.Window().SongView();
    // The rows are selected through the view, which must know them first.
    view->SongModel()->SyncWithStore();
    for (int row = 0; row < 6; ++row)
        songs.SetCell(row, zevo::kColumnMp3OrStatus,
                      "http://" + host + "/resource/stall-" + std::to_string(row) + ".mp3");
    // Each download takes the row selected at its menu choice; the next row follows once
    // this download has begun (its address gone from column 5) or had time to ask.
    for (int i = 0; i < kDownloads; ++i) {
        view->selectRow(i);
        TriggerDownload(program);
        if (i < 6) {
            SpinUntil(
                [&songs, i] {
                    return songs.GetCell(i, zevo::kColumnMp3OrStatus).find(".mp3")
                           == std::string::npos;
                },
                3000);
        } else {
            SpinUntil([] { return false; }, 100);
        }
    }
    // The resolutions follow once the downloads have read their addresses, which the
    // resolutions' first writes would otherwise replace.
    QTimer::singleShot(300, view, [view] {
        for (int i = 0; i < kResolutions; ++i) {
            view->selectRow(i % 12);
            emit view->leftClicked();
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::string host = argv[1];

    zevo::Program program;
    program.Context().hosts = zevo::ServiceHosts{host, host};
    program.Folder().Set(zevo::FilePath(argv[2]));
    QTimer::singleShot(0, &program.Window(), [&program, host] { StartLoad(program, host); });

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (program.System().LiveWorkers() < kDownloads + kResolutions)
            return;
        poll.stop();
        std::printf("ready %d\n", program.System().LiveWorkers());
        std::fflush(stdout);
    });
    poll.start(20);

    std::thread([&program] {
        std::string line;
        std::getline(std::cin, line);
        zevo::PostToGuiThread([&program] {
            // Downloads run: the close asks first, and the user says Yes.
            QTimer::singleShot(20, &program.Window(), [] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box && box->objectName() == QStringLiteral("zevoQuestion"))
                        box->button(QMessageBox::Yes)->click();
                }
            });
            program.Window().close();
        });
    }).detach();

    return zevo::RunProgram(program);
}
