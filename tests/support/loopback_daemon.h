// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Real third-party servers (nginx, tinyproxy) run on 127.0.0.1 for a test, each from a
// configuration of its own in a temporary folder.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevo::test {

// A port on 127.0.0.1 that was free a moment ago.
int FreePort();
// Whether something accepts connections on that port of 127.0.0.1.
bool Accepts(int port);
// The first of `candidates` that is an executable file; empty when none is.
std::string FindProgram(const std::vector<std::string>& candidates);
// A tinyproxy configuration for 127.0.0.1:`port` that logs every request.
std::string TinyproxyConfig(const std::string& dir, int port);

// A server program run in the foreground from a configuration written into a temporary
// folder; stopped and its folder removed when the object goes.
class LoopbackDaemon {
public:
    // `makeConfig` gets the folder and the port and returns the configuration text;
    // `makeArgs` gets the folder and the configuration file and returns the arguments.
    template <typename MakeConfig, typename MakeArgs>
    LoopbackDaemon(const std::string& program, MakeConfig makeConfig, MakeArgs makeArgs)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zevo_daemon_XXXXXX").string();
        if (program.empty() || !::mkdtemp(pattern.data()))
            return;
        m_dir = pattern;
        m_port = FreePort();
        const std::string config = (m_dir / "server.conf").string();
        std::ofstream(config) << makeConfig(m_dir.string(), m_port);
        std::vector<std::string> args = makeArgs(m_dir.string(), config);
        args.insert(args.begin(), program);
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            const std::string log = (m_dir / "output.log").string();
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (out)
                ::dup2(::fileno(out), STDERR_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            if (Accepts(m_port)) {
                m_running = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~LoopbackDaemon()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    LoopbackDaemon(const LoopbackDaemon&) = delete;
    LoopbackDaemon& operator=(const LoopbackDaemon&) = delete;

    bool Running() const { return m_running; }
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Everything the server printed so far.
    std::string Output() const;

private:
    std::filesystem::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_running = false;
};

// tinyproxy in the foreground on a port of its own; its log (`Log()`) names every request.
class Tinyproxy : public LoopbackDaemon {
public:
    Tinyproxy();
    std::string Log() const;
};

} // namespace zevo::test
