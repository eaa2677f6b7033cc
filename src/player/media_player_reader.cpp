// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/media_player_reader.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <QObject>

#include "qt_jobs/gui_jobs.h"
#include "web/http_download.h"

namespace zevo {
namespace {

// Each read runs as a job on its own duplicate of the caller's descriptor, so the caller may close
// its fd while the download is still writing.
class HttpMediaReader : public MediaReader {
public:
    explicit HttpMediaReader(long totalSeconds) : m_totalSeconds(totalSeconds) {}

    bool StartRead(const Text& address, int fd, long stallMs, Ended ended) override
    {
        // The duplicate is close-on-exec, so a process started meanwhile does not inherit it; 0
        // only asks for the lowest free number.
        const int jobFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (jobFd < 0)
            return false;
        // The job closes its copy itself, whether or not the body arrived whole, and its boolean
        // result is what `ended` receives.
        const bool started = m_jobs.Start<bool>(
            [address, jobFd, stallMs, totalSeconds = m_totalSeconds] {
                const bool whole = ReadMediaOverHttpWithin(totalSeconds, address, jobFd, stallMs);
                ::close(jobFd);
                return whole;
            },
            std::move(ended));
        // A job that never started cannot close the copy, so it is closed here; `ended` then never
        // comes.
        if (!started)
            ::close(jobFd);
        return started;
    }
    void CancelReads() override { m_jobs.CancelAll(); }

private:
    long m_totalSeconds;
    // Declared before the jobs, so the jobs are joined before it goes.
    QObject m_owner;
    GuiJobs m_jobs{&m_owner};
};

} // namespace

std::unique_ptr<MediaReader> MakeHttpMediaReader(long totalSeconds)
{
    return std::make_unique<HttpMediaReader>(totalSeconds);
}

bool ReadMediaOverHttpWithin(long totalSeconds, const Text& address, int fd, long stallMs)
{
    DownloadLimits limits;
    // Rounded up to whole seconds, with at least 1: a stallMs of 1500 gives (1500 + 999) / 1000 =
    // 2, and 0 or a negative value gives 1.
    limits.connectSeconds = std::max(1L, (stallMs + 999) / 1000);
    limits.stallSeconds = limits.connectSeconds;
    limits.totalSeconds = totalSeconds;
    limits.maxBytes = kMaxPreviewBytes;
    // Only `complete` matters to the player, which plays nothing from a body cut short.
    return DownloadIntoFile(address, fd, {}, limits).complete;
}

} // namespace zevo
