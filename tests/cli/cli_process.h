// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// zevo-cli run as a child process with a deadline: in a pipe (stdout and stderr captured
// apart), or on a pseudo-terminal, as a user's shell runs it.

#include <string>
#include <vector>

namespace zevo::test {

struct CliRun {
    int exitCode = -1; // -1 when it did not end on its own in time (it was killed)
    std::string out; // stdout, or everything the terminal showed
    std::string err; // stderr (pipe runs only)
};

// Runs `program args...` in `workDir` with TERM unset, or with `environment` (whole lines,
// e.g. from EnvironmentWithPreload) when it is given.
CliRun RunInPipe(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir, int timeoutMs = 20000,
                 const std::vector<std::string>& environment = {});
// Runs it on a pseudo-terminal of `columns` columns and `rows` rows with TERM=xterm.
CliRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, int columns = 120, int rows = 40,
                     int timeoutMs = 20000);

// What a terminal of `rows` rows keeps of `output`: the lines scrolled off the top, then
// the lines of the screen, without trailing empty ones. Knows the moves zevo-cli makes
// (carriage return, line feed, cursor up, erase to the end of the line or the screen);
// other escape sequences are dropped.
std::vector<std::string> TerminalLines(const std::string& output, int rows);

} // namespace zevo::test
