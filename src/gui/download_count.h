#pragma once

// The downloads of "下载歌曲" that still run, for the question before MainWindow closes. A
// download counts from the menu choice until its worker ends, or until it stops to show a
// message box: the download routine shows one only when it downloads nothing (the song is
// there already, the row has no address).

#include <atomic>
#include <functional>

#include "core/front_end.h"

namespace zevo {

class DownloadCount {
public:
    int Running() const { return m_running.load(); }
    // Counts a download from now on; the returned routine runs `download` on its worker and
    // ends the count when it returns.
    std::function<void()> Counted(std::function<void()> download);
    // A counted download on the calling thread stops counting.
    void LeaveOnThisThread();

private:
    std::atomic<int> m_running{0};
};

// The window's message boxes, which first take a download that shows one out of the count.
class CountingMessages : public Messages {
public:
    CountingMessages(Messages& shown, DownloadCount& downloads)
        : m_shown(shown), m_downloads(downloads)
    {
    }

    void MessageBox(const Text& text, int iconFlag) override
    {
        m_downloads.LeaveOnThisThread();
        m_shown.MessageBox(text, iconFlag);
    }

private:
    Messages& m_shown;
    DownloadCount& m_downloads;
};

} // namespace zevo
