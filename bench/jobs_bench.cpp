// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's jobs end when the user has moved on.
//  - Exit: the program (as main builds it) with 10 downloads held open by their server and a
//    search on a silent service, ended by closing its window (the question answered Yes) or
//    by SIGTERM; ms from the decision to the end of the process, and the jobs still alive
//    when RunProgram returned (0: all joined). Goal: a second.
//  - Churn: 1,000 searches, each replaced by the next 10 ms later, while the service takes
//    3 s to answer: the threads, descriptors and resident memory of the process after 100
//    and after 1,000 of them (flat: no job outlives its cancel by more than about a second),
//    and the threads once the last search is cancelled.
//
//   bench_jobs [rounds]      (default 3)
// Prints `RESULT <name> <value> <unit>` and `ROUNDS <name> <value>...` lines; runs itself
// as the measured process.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/program.h"
#include "gui/search_edit.h"
#include "gui/song_list_model.h"
#include "gui/song_list_view.h"
#include "gui/window_search.h"
#include "os/job_threads.h"
#include "qt_jobs/gui_thread.h"
#include "rounds.h"
#include "support/event_wait.h"
#include "support/menu_clicks.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"

namespace {

using zevo::bench::Median;
using zevo::bench::PrintRounds;
using zevo::test::RunEventsUntil;

constexpr int kDownloads = 10;
constexpr int kSearches = 1000;

double NowMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

int CountEntries(const char* folder)
{
    int count = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder, error))
        ++count;
    return count;
}

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / 1024;
}

// The measured program for the exit: prints "ready" once its downloads and its search wait
// on the network, then ends by "close" on standard input or by a signal. After a close it
// prints "decided <ms>" when Yes is clicked and "joined <live jobs>" when RunProgram returns.
int RunExitProbe(const std::string& host, const std::string& folder)
{
    zevo::Program program;
    program.Context().hosts = zevo::ServiceHosts{host, host};
    program.Folder().Set(zevo::FilePath(folder));
    zevo::SongListStore& songs = program.Songs();
    for (int i = 0; i < kDownloads; ++i) {
        const int row = songs.AppendRow({});
        songs.SetCell(row, zevo::kColumnName, "Song " + std::to_string(i));
        songs.SetCell(row, zevo::kColumnSinger, "Bench");
        songs.SetCell(row, zevo::kColumnRid, "MUSIC_" + std::to_string(i + 1));
        songs.SetCell(row, zevo::kColumnMp3OrStatus,
                      "http://" + host + "/stall-" + std::to_string(i) + ".mp3");
    }
    QTimer::singleShot(0, &program.Window(), [&program] {
        zevo::SongListView* view = program.Window().SongView();
        view->SongModel()->SyncWithStore();
        for (int i = 0; i < kDownloads; ++i) {
            view->selectRow(i);
            zevo::test::MenuEntry(program.Window().SongMenu(), "下载歌曲")->trigger();
        }
        program.Window().SearchBox()->setText(QStringLiteral("x"));
        program.Window().SearchButton()->click();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    std::thread([&program] {
        std::string line;
        std::getline(std::cin, line);
        if (line != "close")
            return;
        zevo::PostToGuiThread([&program] {
            QTimer::singleShot(20, &program.Window(), [] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box && box->objectName() == QStringLiteral("zevoQuestion")) {
                        std::printf("decided %.3f\n", NowMs());
                        std::fflush(stdout);
                        box->button(QMessageBox::Yes)->click();
                    }
                }
            });
            program.Window().close();
        });
    }).detach();
    const int code = zevo::RunProgram(program);
    std::printf("joined %d\n", zevo::JobThreads::LiveInProcess());
    std::fflush(stdout);
    return code;
}

// Messages that nobody reads: the searches fail or are overtaken, and say so nowhere.
class SilentMessages : public zevo::Messages {
public:
    void MessageBox(const zevo::Text&, zevo::MessageIcon) override {}
};

void PrintState(const char* when)
{
    std::printf("RESULT churn_threads_%s %d threads\n", when, CountEntries("/proc/self/task"));
    std::printf("RESULT churn_fds_%s %d fds\n", when, CountEntries("/proc/self/fd"));
    std::printf("RESULT churn_rss_%s %ld KiB\n", when, ResidentKb());
}

// The measured process for the churn: a window's search replaced again and again.
int RunChurn(const std::string& host)
{
    zevo::LocalSystem system;
    SilentMessages messages;
    zevo::SongListStore songs;
    zevo::SaveFolder folder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{system, messages, songs, folder, {host, host}, {}, {}};
    context.searchKeyword = [] { return std::string("x"); };
    QWidget window;
    auto* search = new zevo::WindowSearch(context, &window);
    for (int i = 1; i <= kSearches; ++i) {
        search->Start();
        RunEventsUntil([] { return false; }, 10);
        if (i == 100)
            PrintState("100");
    }
    PrintState("1000");
    search->Cancel();
    RunEventsUntil([] { return zevo::JobThreads::LiveInProcess() == 0; }, 10000);
    std::printf("RESULT churn_threads_after %d threads\n", CountEntries("/proc/self/task"));
    std::fflush(stdout);
    return 0;
}

// Reads the child's standard output line by line until a line starts with `prefix`.
std::string ReadLineStarting(std::FILE* from, const char* prefix)
{
    char line[256];
    while (std::fgets(line, sizeof line, from)) {
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0)
            return std::string(line + std::strlen(prefix));
    }
    return {};
}

struct Child {
    pid_t pid = -1;
    std::FILE* out = nullptr;
    int in = -1;
};

Child Spawn(const std::vector<std::string>& args)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        std::exit(1);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    child.in = toChild[1];
    child.out = ::fdopen(fromChild[0], "r");
    return child;
}

// One exit of the program: ms from the decision to the process's end, -1 on failure.
double MeasureExit(zevo::test::RawHttpServer& server, bool bySignal, int* liveAtReturn)
{
    const std::string folder = zevo::test::MakeTemporaryDirectory("zevo-bench-jobs-");
    const size_t before = server.Requests().size();
    Child child =
        Spawn({"bench_jobs", "--exit", "127.0.0.1:" + std::to_string(server.Port()), folder});
    ReadLineStarting(child.out, "ready");
    // Every download and the search wait on the network.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((server.Requests().size() < before + kDownloads + 1
            || server.OpenConnections() < kDownloads + 1)
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double decided = NowMs();
    if (bySignal) {
        ::kill(child.pid, SIGTERM);
    } else {
        [[maybe_unused]] const ssize_t written = ::write(child.in, "close\n", 6);
        decided = std::atof(ReadLineStarting(child.out, "decided ").c_str());
        *liveAtReturn = std::atoi(ReadLineStarting(child.out, "joined ").c_str());
    }
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const double ended = NowMs();
    ::close(child.in);
    std::fclose(child.out);
    std::error_code ignored;
    bool leftovers = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        leftovers = leftovers || entry.path().filename().string().starts_with(".zevo-download-");
    std::filesystem::remove_all(folder, ignored);
    return leftovers ? -1 : ended - decided;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--exit") == 0) {
        QApplication app(argc, argv);
        return RunExitProbe(argv[2], argv[3]);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--churn") == 0) {
        QApplication app(argc, argv);
        return RunChurn(argv[2]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // Downloads get their head and 20000 bytes, then silence; the search gets nothing.
    zevo::test::RawHttpServer held([](const zevo::test::RecordedRequest& request) {
        zevo::test::ScriptedResponse response;
        if (request.target.find("/stall-") == 0) {
            response = zevo::test::ScriptedResponse::Ok(std::string(1000000, 'x'), "audio/mpeg");
            response.stallAfterBytes = 20000;
        } else {
            response.neverAnswer = true;
        }
        return response;
    });
    std::vector<double> closeMs;
    std::vector<double> signalMs;
    int worstLive = 0;
    for (int round = 0; round < rounds; ++round) {
        int live = -1;
        closeMs.push_back(MeasureExit(held, false, &live));
        worstLive = std::max(worstLive, live);
        signalMs.push_back(MeasureExit(held, true, &live));
    }
    std::printf("RESULT exit_close_ms %.1f ms\n", Median(closeMs));
    PrintRounds("exit_close_ms", closeMs);
    std::printf("RESULT exit_sigterm_ms %.1f ms\n", Median(signalMs));
    PrintRounds("exit_sigterm_ms", signalMs);
    std::printf("RESULT exit_live_jobs %d jobs\n", worstLive);

    // A service that answers every search after 3 s.
    zevo::test::RawHttpServer slow([](const zevo::test::RecordedRequest&) {
        zevo::test::ScriptedResponse response = zevo::test::ScriptedResponse::Ok("[]");
        response.delayMs = 3000;
        return response;
    });
    std::fflush(stdout);
    Child churn = Spawn({"bench_jobs", "--churn", "127.0.0.1:" + std::to_string(slow.Port())});
    ::close(churn.in);
    char line[256];
    while (std::fgets(line, sizeof line, churn.out))
        std::fputs(line, stdout);
    int status = 0;
    ::waitpid(churn.pid, &status, 0);
    std::fclose(churn.out);
    return 0;
}
