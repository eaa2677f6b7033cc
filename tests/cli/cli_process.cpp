// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli_process.h"

#include "support/under_shim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevo::test {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers point into `program` and `args`, so both must outlive the vector. The vector is
// built before the fork so the child only calls execve, and execve needs the trailing nullptr.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Reads the descriptors until both end or the deadline passes; false on time-out.
bool ReadUntilEnd(std::vector<std::pair<int, std::string*>> sources, Clock::time_point deadline)
{
    while (!sources.empty()) {
        // The time left is recomputed on each pass, so reading time counts against the deadline.
        // For example, 19995 ms into a 20000 ms budget, poll waits at most 5 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        std::vector<pollfd> polls;
        for (const auto& source : sources)
            polls.push_back(pollfd{source.first, POLLIN, 0});
        // On EINTR the revents stay 0 as initialised, so the loop below reads nothing and polls
        // again.
        if (::poll(polls.data(), polls.size(), static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
        // The loop walks backwards so that erasing sources[i] leaves the lower indices, still to
        // be visited, matching their entries in polls.
        for (size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0)
                continue;
            char chunk[4096];
            // A hang-up with no data left makes read return 0, which drops that source.
            const ssize_t got = ::read(polls[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sources[i].second->append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // End of a pipe, or EIO once the terminal's last writer has gone.
                sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return true;
}

// Returns the child's exit status only if it exited normally before the deadline. A child that
// ended by a signal gives -1. When inTime is false or time runs out, the child is killed and
// waited for without WNOHANG, so no zombie is left.
int Reap(pid_t pid, bool inTime, Clock::time_point deadline)
{
    int status = 0;
    // Polling with WNOHANG every 5 ms keeps the deadline, which a blocking waitpid would not.
    while (inTime && Clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// The test's environment with TERM replaced by `term` (none when empty), built before the
// fork: the child may only make async-signal-safe calls before exec.
std::vector<std::string> EnvironmentWithTerm(const std::string& term)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).starts_with("TERM="))
            continue;
        environment.emplace_back(*entry);
    }
    if (!term.empty())
        environment.push_back("TERM=" + term);
    return environment;
}

} // namespace

CliRun RunInPipe(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir, int timeoutMs, const std::vector<std::string>& given)
{
    CliRun run;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return run;
    std::vector<char*> argv = ArgumentVector(program, args);
    // An empty `given` means the inherited environment without any TERM.
    std::vector<std::string> environment = given.empty() ? EnvironmentWithTerm({}) : given;
    std::vector<char*> envp = EnvironmentPointers(environment);
    const pid_t pid = ::fork();
    // A failed chdir exits with 126 and a failed execve with 127; both reach exitCode through
    // Reap.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The write ends were closed in the parent first; without that, the read ends would never see
    // end of file. If fork failed, nothing is read and exitCode stays -1.
    const bool inTime = pid > 0 && ReadUntilEnd({{out[0], &run.out}, {err[0], &run.err}}, deadline);
    ::close(out[0]);
    ::close(err[0]);
    if (pid > 0)
        run.exitCode = Reap(pid, inTime, deadline);
    return run;
}

CliRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, int columns, int rows, int timeoutMs)
{
    CliRun run;
    std::vector<char*> argv = ArgumentVector(program, args);
    std::vector<std::string> environment = EnvironmentWithTerm("xterm");
    std::vector<char*> envp = EnvironmentPointers(environment);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    // The child's standard streams are the slave side of the pseudo-terminal, sized `rows` by
    // `columns`, so everything lands in run.out and run.err stays empty.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return run;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool inTime = ReadUntilEnd({{master, &run.out}}, deadline);
    ::close(master);
    run.exitCode = Reap(pid, inTime, deadline);
    return run;
}

std::vector<std::string> TerminalLines(const std::string& output, int rows)
{
    std::vector<std::string> scrolledOff;
    // `rows` must be at least 1, since screen[row] is indexed from the first byte on.
    std::vector<std::string> screen(static_cast<size_t>(rows));
    size_t row = 0;
    size_t column = 0; // in bytes: every line is written whole after a carriage return
    for (size_t at = 0; at < output.size(); ++at) {
        const char c = output[at];
        std::string& line = screen[row];
        // Only parameters of digits and ';' are scanned; the byte after them is taken as the
        // command.
        if (c == '\x1b' && at + 1 < output.size() && output[at + 1] == '[') {
            size_t end = at + 2;
            while (end < output.size()
                   && (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == ';'))
                ++end;
            // A sequence cut off at the end of the output ends the parse.
            if (end == output.size())
                break;
            // atoi reads only the first parameter: "\x1b[2A" gives 2, and "\x1b[A" defaults to 1.
            const int count = end > at + 2 ? std::atoi(output.c_str() + at + 2) : 1;
            switch (output[end]) {
            case 'A':
                // Cursor-up stops at the top row: from row 1, "\x1b[3A" goes to row 0.
                row -= std::min(row, static_cast<size_t>(count));
                break;
            case 'K':
                line.resize(std::min(line.size(), column));
                break;
            case 'J':
                line.resize(std::min(line.size(), column));
                for (size_t below = row + 1; below < screen.size(); ++below)
                    screen[below].clear();
                break;
            default:
                break;
            }
            at = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            // Passing the last row scrolls the screen. With 4 rows, a feed on row 3 moves row 0 to
            // scrolledOff, adds a blank row, and leaves the cursor on row 3.
            if (++row == screen.size()) {
                scrolledOff.push_back(screen.front());
                screen.erase(screen.begin());
                screen.emplace_back();
                --row;
            }
        } else {
            // Writing past the end pads with spaces: column 5 on a 3-byte line appends 2 spaces,
            // then c.
            if (column < line.size())
                line[column] = c;
            else
                line.append(column - line.size(), ' ').push_back(c);
            ++column;
        }
    }
    // Only trailing empty screen rows are dropped; empty lines that scrolled off are kept.
    while (!screen.empty() && screen.back().empty())
        screen.pop_back();
    scrolledOff.insert(scrolledOff.end(), screen.begin(), screen.end());
    return scrolledOff;
}

} // namespace zevo::test
