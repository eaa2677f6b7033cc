// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zevo-demo-service [PORT]
// Serves the demo catalogue on 127.0.0.1:PORT (any free port for 0 or none), prints
// "zevo demo service on http://127.0.0.1:<port>" and runs until SIGINT or SIGTERM, then
// stops the server and exits with status 0. Point the program's [hosts] player and convert
// keys at the printed host to use it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>

#include "demo_catalogue.h"
#include "service/fake_music_service.h"

namespace {

// The port argument, or -1 when it is not a number from 0 to 65535.
int ParsePort(const char* text)
{
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || port < 0 || port > 65535)
        return -1;
    return static_cast<int>(port);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && ParsePort(argv[1]) < 0)) {
        std::fprintf(stderr, "usage: %s [PORT]   (0 or none: any free port)\n", argv[0]);
        return 2;
    }
    const int port = argc == 2 ? ParsePort(argv[1]) : 0;

    // Blocked before the server's threads start, so they inherit the mask and only
    // sigwait below ever sees these signals: no work happens in a signal handler.
    // A shell starts background jobs with SIGINT ignored, and POSIX allows an ignored
    // signal to be dropped even while blocked: restore the default so sigwait hears it.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    int status = 0;
    {
        // The constructor returns once the server accepts connections, so a stop can
        // never come before the accept loop runs.
        zevo::test::FakeMusicService service(zevo::demo::DemoCatalogue(), port);
        if (service.Port() <= 0) {
            std::fprintf(stderr, "zevo demo service: cannot listen on 127.0.0.1:%d\n", port);
            return 1;
        }
        std::printf("zevo demo service on http://%s\n", service.Host().c_str());
        std::fflush(stdout);

        int received = 0;
        if (sigwait(&stopSignals, &received) != 0)
            status = 1;
    } // stops the server and joins its thread
    return status;
}
