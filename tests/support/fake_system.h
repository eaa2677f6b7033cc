// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The system services for tests: threads are tracked so a test can wait for them, the
// program is a portable one in a fresh temporary directory, and the real HTTP reads and
// download run unless a test replaces them. Safe to call from any thread.

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/system_services.h"

namespace zevo {

// Paths show as their bytes in test failures.
inline void PrintTo(const FilePath& path, std::ostream* out)
{
    *out << '"' << path.Native() << '"';
}

} // namespace zevo

namespace zevo::test {

class FakeSystem : public SystemServices {
public:
    FakeSystem();
    ~FakeSystem() override;

    // The folders of a portable program, without a per-user settings base or download folder.
    FilePath ProgramDirectory() override { return programDirectory; }
    FilePath DesktopDirectory() override { return desktopDirectory; }
    bool ProgramIsPortable() override { return true; }
    FilePath ConfigDirectory() override { return {}; }
    FilePath UserDownloadFolder() override { return {}; }

    // The replacements below when set, else the real ones.
    Bytes HttpReadFile(const Text& address) override;
    Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) override;
    DownloadOutcome DownloadToFile(const Text& address, int fd, const DownloadProgress& progress,
                                   const ReconnectNotice& reconnecting) override;

    // Waits until no job thread of the process runs (the jobs of the routines under test
    // and those they start); at the latest when the fake goes.
    void JoinThreads();

    // Settings of the fake, set before use.
    FilePath programDirectory; // a fresh temporary directory by default
    FilePath desktopDirectory; // "<programDirectory>/Desktop/" by default
    // Replace the real HTTP file reads and download when set. The bounded read hands its
    // bounds to `httpReadBoundedFile`, else takes `httpReadFile` and drops what is too large.
    std::function<Bytes(const Text&)> httpReadFile;
    std::function<Bytes(const Text&, size_t, long)> httpReadBoundedFile;
    std::function<DownloadOutcome(const Text&, int, const DownloadProgress&)> downloadToFile;
    // As `downloadToFile`, also given the reconnect notice; used first when set.
    std::function<DownloadOutcome(const Text&, int, const DownloadProgress&,
                                  const ReconnectNotice&)>
        downloadWithNotice;

private:
    std::string m_tempDir;
};

} // namespace zevo::test
