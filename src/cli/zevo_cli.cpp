// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zevo-cli: the program's search, address and download routines in a terminal.

#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/command_line.h"

namespace {

// What went to stdout must have reached it: a full disk or a broken reader behind it makes
// a run that looked done a failed one.
int AfterFlushingStdout(int exitCode)
{
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return written || exitCode != zevo::cli::kExitDone ? exitCode : zevo::cli::kExitFailed;
}

int Run(int argc, char** argv)
{
    std::string error;
    const auto options = zevo::cli::ParseCommandLine(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zevo-cli: %s\nTry 'zevo-cli --help'.\n", error.c_str());
        return zevo::cli::kExitUsage;
    }
    switch (options->command) {
    case zevo::cli::Command::Help:
        std::fputs(zevo::cli::UsageText(), stdout);
        return zevo::cli::kExitDone;
    case zevo::cli::Command::Version:
        std::puts("zevo-cli " ZEVO_VERSION);
        return zevo::cli::kExitDone;
    default:
        return zevo::cli::RunCommand(*options);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return AfterFlushingStdout(Run(argc, argv));
}
