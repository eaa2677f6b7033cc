// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/partial_file_signals.h"

#include <signal.h>

#include "core/partial_file.h"

namespace zevo {
namespace {

void RemovePartialFilesAndDie(int signal)
{
    RemoveHeldPartialFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void RemovePartialFilesOnSignals(std::initializer_list<int> endingSignals)
{
    struct sigaction action = {};
    action.sa_handler = &RemovePartialFilesAndDie;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace zevo
