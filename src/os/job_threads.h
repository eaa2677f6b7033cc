// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one way to run work off the thread that asked for it. A JobThreads object owns the
// threads it starts: it can cancel them and it joins them, at the latest when it goes, so
// no job outlives what it uses. A job learns of its cancel through CurrentJobCancelled(),
// which the waits that may last (the network, a song's lock, a worker's message box) check
// at least once a second.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zevo {

// A job's cancel, as its owner sets it and the job reads it; a flag made by its default
// constructor is never cancelled. Copies share one flag.
class CancelFlag {
public:
    CancelFlag() = default;
    bool Cancelled() const { return m_cancelled && m_cancelled->load(); }

private:
    friend class JobThreads;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// True on a job's thread once its owner has cancelled it; false on every other thread.
bool CurrentJobCancelled();
// The flag of the job on this thread (one never cancelled elsewhere), for work that the job
// hands on to another thread and that ends with it.
CancelFlag CurrentJobFlag();

class JobThreads {
public:
    JobThreads() = default;
    // Cancels the jobs still running and joins them all.
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // Runs `work` on a new thread below the priority of the thread that holds the process's
    // id (the GUI thread in the window) and returns at once. False when the system would not
    // make a thread: `work` never runs then, and the caller fails the job. Also joins the
    // jobs that have finished, so a long run keeps no ended threads.
    bool Start(std::function<void()> work);
    // Cancels the jobs started so far; jobs started later are not.
    void CancelAll();
    // Waits until every job started so far has returned.
    void JoinAll();
    // Jobs started here that have not returned yet. Any thread.
    int Running() const;

    // Threads of JobThreads in this process that have not returned yet. Any thread.
    static int LiveInProcess();

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void JoinFinished();

    mutable std::mutex m_mutex;
    std::vector<Job> m_jobs;
};

// Runs `hook` on each new job's thread before its work; tests delay a job's start with it.
// Empty: none. Not for the program itself.
void SetJobStartHookForTests(std::function<void()> hook);

} // namespace zevo
