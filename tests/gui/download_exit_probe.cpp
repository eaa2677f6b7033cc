// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, with one download running that the server given as the
// first argument (host:port) holds open, into the folder given as the second. Prints
// "ready" once the download's hidden partial file is there. A line on standard input closes
// MainWindow: "close-yes" answers the question before closing with Yes, "close-no" with No;
// the question's text is printed as "asked <text>", and "kept" when the window stayed open.
// Then the program leaves through its own exit path, or waits for a signal.

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "gui/program.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "qt_jobs/gui_thread.h"
#include "support/menu_clicks.h"

namespace {

bool HasPartialFile(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(".zevo-download-", 0) == 0)
            return true;
    }
    return false;
}

// Answers the question once it shows.
void AnswerQuestion(bool yes)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, yes] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("zevoQuestion"))
                continue;
            std::printf("asked %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            poll->stop();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            return;
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::string host = argv[1];
    const std::string folder = argv[2];

    zevo::Program program;
    program.Context().hosts = zevo::ServiceHosts{host, host};
    program.Folder().Set(zevo::FilePath(folder));
    zevo::SongListStore& songs = program.Songs();
    const int row = songs.AppendRow({});
    songs.SetCell(row, zevo::kColumnName, "Held Song");
    songs.SetCell(row, zevo::kColumnSinger, "Probe");
    songs.SetCell(row, zevo::kColumnRid, "MUSIC_1");
    songs.SetCell(row, zevo::kColumnMp3OrStatus, "http://" + host + "/held.mp3");
    QTimer::singleShot(0, &program.Window(), [&program] {
        zevo::SongListView* view = program.Window().SongView();
        view->SongModel()->SyncWithStore();
        view->selectRow(0);
        zevo::test::MenuEntry(program.Window().SongMenu(), "下载歌曲")->trigger();
    });

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!HasPartialFile(folder) || program.Downloads().Running() != 1)
            return;
        poll.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    poll.start(20);

    std::thread([&program] {
        std::string line;
        std::getline(std::cin, line);
        const bool yes = line == "close-yes";
        zevo::PostToGuiThread([&program, yes] {
            AnswerQuestion(yes);
            program.Window().close();
            if (program.Window().isVisible()) {
                std::printf("kept\n");
                std::fflush(stdout);
            }
        });
    }).detach();

    return zevo::RunProgram(program);
}
