// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/job_threads.h"

#include <algorithm>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

namespace zevo {
namespace {

// Jobs yield the processor to the GUI thread: with many resolutions and downloads under
// way, a job at the GUI thread's own priority can keep it waiting for tens of
// milliseconds. Network and disk waits are not slowed by this.
constexpr int kJobNicenessAboveGui = 10;
constexpr int kLowestNiceness = 19;

std::atomic<int> g_liveJobs{0};
thread_local CancelFlag t_flag;

std::mutex g_hookMutex;
std::function<void()> g_startHook;

void LowerCurrentThreadPriority()
{
    // On Linux the niceness belongs to the thread named by its id, not to the process. The
    // GUI thread is the main one, whose id is the process's; a program started with `nice`
    // has it raised already, so the jobs go that much further.
    const int gui = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    const int wanted = std::min(gui + kJobNicenessAboveGui, kLowestNiceness);
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (current < wanted)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), wanted);
}

void RunStartHook()
{
    std::function<void()> hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_startHook;
    }
    if (hook)
        hook();
}

} // namespace

bool CurrentJobCancelled()
{
    return t_flag.Cancelled();
}

CancelFlag CurrentJobFlag()
{
    return t_flag;
}

JobThreads::~JobThreads()
{
    CancelAll();
    JoinAll();
}

bool JobThreads::Start(std::function<void()> work)
{
    JoinFinished();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    g_liveJobs.fetch_add(1);
    try {
        CancelFlag flag;
        flag.m_cancelled = cancelled;
        std::thread thread([work = std::move(work), flag, finished] {
            t_flag = flag;
            LowerCurrentThreadPriority();
            RunStartHook();
            if (work)
                work();
            t_flag = CancelFlag();
            finished->store(true);
            g_liveJobs.fetch_sub(1);
        });
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(thread), cancelled, finished});
    } catch (const std::system_error&) {
        g_liveJobs.fetch_sub(1);
        return false;
    }
    return true;
}

void JobThreads::CancelAll()
{
    const std::lock_guard lock(m_mutex);
    for (const Job& job : m_jobs)
        job.cancelled->store(true);
}

void JobThreads::JoinAll()
{
    std::vector<Job> jobs;
    {
        const std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (Job& job : jobs)
        job.thread.join();
}

void JobThreads::JoinFinished()
{
    std::vector<Job> ended;
    {
        const std::lock_guard lock(m_mutex);
        const auto running = std::stable_partition(
            m_jobs.begin(), m_jobs.end(), [](const Job& job) { return !job.finished->load(); });
        std::move(running, m_jobs.end(), std::back_inserter(ended));
        m_jobs.erase(running, m_jobs.end());
    }
    // Each has returned from its work: the joins are immediate.
    for (Job& job : ended)
        job.thread.join();
}

int JobThreads::Running() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_jobs.begin(), m_jobs.end(),
                                          [](const Job& job) { return !job.finished->load(); }));
}

int JobThreads::LiveInProcess()
{
    return g_liveJobs.load();
}

void SetJobStartHookForTests(std::function<void()> hook)
{
    const std::lock_guard lock(g_hookMutex);
    g_startHook = std::move(hook);
}

} // namespace zevo
