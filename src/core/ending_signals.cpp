// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ending_signals.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "core/partial_file.h"

namespace zevo {
namespace {

// Holds 0 until the first ending signal; the handler's compare-exchange sets it once, so any later
// signal finds it nonzero.
std::atomic<int> g_endingSignal{0};
int g_wakeRead = -1;
int g_wakeWrite = -1;

// Restoring the default action before re-raising makes the process end with that signal's own
// status.
void EndDirectly(int signal)
{
    RemoveHeldPartialFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Only async-signal-safe calls here.
void NoteEndingSignal(int signal)
{
    int none = 0;
    // A second signal finds the slot taken and ends the process at once, without waking anyone.
    if (!g_endingSignal.compare_exchange_strong(none, signal)) {
        EndDirectly(signal);
        return;
    }
    // The write may change errno under the interrupted thread, so it is restored.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

void EndOnSignals(std::initializer_list<int> endingSignals)
{
    if (g_wakeRead < 0) {
        int fds[2];
        // Non-blocking, so a full pipe makes the handler's write fail instead of blocking it.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wakeRead = fds[0];
            g_wakeWrite = fds[1];
        }
    }
    struct sigaction action = {};
    // Without a pipe nothing could wake a watcher, so every signal ends the process directly.
    action.sa_handler = g_wakeWrite >= 0 ? &NoteEndingSignal : &EndDirectly;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

int EndingSignal()
{
    return g_endingSignal.load();
}

int EndingSignalFd()
{
    return g_wakeRead;
}

void EndAsTheSignalWould()
{
    if (const int signal = g_endingSignal.load())
        EndDirectly(signal);
}

} // namespace zevo
