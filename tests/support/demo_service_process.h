// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The demo service executable as a child process, as `./run demo` starts it: started with a
// port argument, its first output line (the address it announces once it accepts
// connections) read with a deadline, stopped by a signal. The destructor kills and reaps a
// child that is still running, so a failed test never leaves one behind.

#include <chrono>
#include <optional>
#include <string>

#include <sys/types.h>

namespace zevo::test {

class DemoServiceProcess {
public:
    // With `ignoreInterrupt` the child starts with SIGINT ignored, as a shell's background
    // job does.
    DemoServiceProcess(const std::string& executable, const std::string& portArgument,
                       bool ignoreInterrupt = false);
    ~DemoServiceProcess();
    DemoServiceProcess(const DemoServiceProcess&) = delete;
    DemoServiceProcess& operator=(const DemoServiceProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // The first line the child prints, without its newline; empty when none came in time.
    std::string ReadLine(std::chrono::milliseconds timeout);
    // The service's "127.0.0.1:<port>" from its announcement, the first line; empty when
    // none came in time. `line` gets the line read, for a failure message.
    std::string ReadAnnouncedHost(std::chrono::milliseconds timeout, std::string* line = nullptr);
    // Sends `signal` and waits for the exit: the wait status, or nothing on time-out.
    std::optional<int> Stop(int signal, std::chrono::milliseconds timeout);
    // Waits for an exit of the child's own accord.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_output = -1; // read end of the child's stdout
    std::string m_buffer;
};

// The port of the service's announcement "zevo demo service on http://127.0.0.1:<port>",
// or 0 for any other line.
int AnnouncedPort(const std::string& line);

} // namespace zevo::test
