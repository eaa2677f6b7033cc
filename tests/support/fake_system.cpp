// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_system.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "os/job_threads.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo::test {

// Makes a fresh temporary directory and uses it as the program directory, with Desktop/ inside it.
FakeSystem::FakeSystem()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zevo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_tempDir = pattern;
    programDirectory = FilePath(m_tempDir);
    desktopDirectory = FilePath(m_tempDir + "/Desktop/");
}

FakeSystem::~FakeSystem()
{
    // Waits for every live job thread before the directory those jobs may use is removed.
    JoinThreads();
    std::error_code ignored;
    if (!m_tempDir.empty())
        std::filesystem::remove_all(m_tempDir, ignored);
}

Bytes FakeSystem::HttpReadFile(const Text& address)
{
    if (httpReadFile)
        return httpReadFile(address);
    return zevo::HttpReadFile(address);
}

// With maxBytes 10 and only httpReadFile set, an 11-byte reply yields empty Bytes and maxSeconds
// goes unused.
Bytes FakeSystem::HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds)
{
    if (httpReadBoundedFile)
        return httpReadBoundedFile(address, maxBytes, maxSeconds);
    if (httpReadFile) {
        Bytes bytes = httpReadFile(address);
        return bytes.size() > maxBytes ? Bytes() : bytes;
    }
    return zevo::HttpReadBoundedFile(address, maxBytes, maxSeconds);
}

DownloadOutcome FakeSystem::DownloadToFile(const Text& address, int fd,
                                           const DownloadProgress& progress,
                                           const ReconnectNotice& reconnecting)
{
    // downloadWithNotice takes precedence; downloadToFile, the next choice, does not receive the
    // reconnect notice.
    if (downloadWithNotice)
        return downloadWithNotice(address, fd, progress, reconnecting);
    if (downloadToFile)
        return downloadToFile(address, fd, progress);
    return DownloadIntoFile(address, fd, progress);
}

// Polls the process-wide count of live job threads every millisecond. Jobs not started by routines
// under test also keep it waiting.
void FakeSystem::JoinThreads()
{
    // The jobs belong to their owners, which join them; this only waits for them to end.
    while (JobThreads::LiveInProcess() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace zevo::test
