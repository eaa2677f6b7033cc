#include "gui/download_count.h"

#include <utility>

namespace zevo {
namespace {

// The count the download on this thread is in, while it is counted.
thread_local DownloadCount* t_counted = nullptr;

} // namespace

std::function<void()> DownloadCount::Counted(std::function<void()> download)
{
    ++m_running;
    return [this, download = std::move(download)] {
        t_counted = this;
        download();
        LeaveOnThisThread();
    };
}

void DownloadCount::LeaveOnThisThread()
{
    if (t_counted != this)
        return;
    t_counted = nullptr;
    --m_running;
}

} // namespace zevo
