// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_system.h"

#include <cstdlib>
#include <filesystem>

#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo::test {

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
    JoinThreads();
    std::error_code ignored;
    if (!m_tempDir.empty())
        std::filesystem::remove_all(m_tempDir, ignored);
}

void FakeSystem::StartThread(std::function<void()> routine)
{
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back(std::move(routine));
}

Bytes FakeSystem::HttpReadFile(const Text& address)
{
    if (httpReadFile)
        return httpReadFile(address);
    return zevo::HttpReadFile(address);
}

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
    if (downloadWithNotice)
        return downloadWithNotice(address, fd, progress, reconnecting);
    if (downloadToFile)
        return downloadToFile(address, fd, progress);
    return DownloadIntoFile(address, fd, progress);
}

void FakeSystem::JoinThreads()
{
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty())
            return;
        for (std::thread& t : threads)
            t.join();
    }
}

} // namespace zevo::test
