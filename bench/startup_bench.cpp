// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: exec to MainWindow shown with its settings loaded, against a bare QMainWindow
// program, both on the offscreen platform. Each run is a process of its own that prints
// "shown" after its window's first paint and exits; the time to that line and the peak
// resident memory (ru_maxrss from wait4) belong to that run alone. The two programs take
// turns, so load from elsewhere on the machine falls on both alike.
//
//   bench_startup PROGRAM ANCHOR [rounds]     (default 15 rounds)
// Prints a table, `RESULT <name> <value> <unit>` lines and `ROUNDS <name> <value>...` lines
// with the value of every round.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rounds.h"

extern char** environ;

namespace {

using zevo::bench::Median;
using zevo::bench::PrintRounds;

struct Run {
    double milliseconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Environment of the parent with the offscreen platform forced.
std::vector<char*> OffscreenEnvironment(std::vector<std::string>& storage)
{
    storage.clear();
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0)
            storage.emplace_back(*entry);
    }
    storage.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> pointers;
    for (std::string& entry : storage)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program`, times exec to its "shown" line, then reaps it for its peak memory.
Run StartOnce(const std::string& program)
{
    Run run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // Audio and platform complaints of a machine without sound would only drown the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<std::string> storage;
    std::vector<char*> environment = OffscreenEnvironment(storage);
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};

    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return run;
    }
    std::string output;
    char buffer[256];
    bool shown = false;
    while (!shown) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
        shown = output.find("shown\n") != std::string::npos;
    }
    const auto end = std::chrono::steady_clock::now();
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = shown && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM ANCHOR [rounds]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string anchor = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;

    // One unmeasured start of each, so neither pays alone for a cold page cache.
    StartOnce(program);
    StartOnce(anchor);

    std::vector<double> programMs, anchorMs, ratios;
    long programKb = 0, anchorKb = 0;
    for (int round = 0; round < rounds; ++round) {
        const Run ours = StartOnce(program);
        const Run bare = StartOnce(anchor);
        if (!ours.ok || !bare.ok) {
            std::fprintf(stderr, "a start did not show its window (program %d, anchor %d)\n",
                         ours.ok, bare.ok);
            return 1;
        }
        programMs.push_back(ours.milliseconds);
        anchorMs.push_back(bare.milliseconds);
        ratios.push_back(ours.milliseconds / bare.milliseconds);
        programKb = std::max(programKb, ours.peakKb);
        anchorKb = std::max(anchorKb, bare.peakKb);
    }
    const auto [fastest, slowest] = std::minmax_element(programMs.begin(), programMs.end());
    std::printf("%-10s %12s %10s %10s %14s\n", "start-up", "median ms", "min ms", "max ms",
                "peak RSS KiB");
    std::printf("%-10s %12.1f %10.1f %10.1f %14ld\n", "zevo", Median(programMs), *fastest, *slowest,
                programKb);
    const auto [anchorFastest, anchorSlowest] =
        std::minmax_element(anchorMs.begin(), anchorMs.end());
    std::printf("%-10s %12.1f %10.1f %10.1f %14ld\n", "anchor", Median(anchorMs), *anchorFastest,
                *anchorSlowest, anchorKb);
    std::printf("median of paired ratios %.2f over %d rounds\n", Median(ratios), rounds);
    PrintRounds("startup_ms", programMs);
    PrintRounds("startup_anchor_ms", anchorMs);
    PrintRounds("startup_ratio", ratios);
    std::printf("RESULT startup_ms %.2f ms\n", Median(programMs));
    std::printf("RESULT startup_anchor_ms %.2f ms\n", Median(anchorMs));
    std::printf("RESULT startup_ratio %.3f x\n", Median(ratios));
    std::printf("RESULT startup_peak_kb %ld KiB\n", programKb);
    std::printf("RESULT startup_anchor_peak_kb %ld KiB\n", anchorKb);
    return 0;
}
