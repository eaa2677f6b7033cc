// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/job_threads.h"

namespace zevo {
namespace {

using namespace std::chrono_literals;

// A gate the jobs wait at until the test opens it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Polls `done` for up to 10 s.
template <typename Done> bool WaitUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(JobThreadsTest, RunsEachJobOnAThreadOfItsOwnAndCountsItUntilItReturns)
{
    const int before = JobThreads::LiveInProcess();
    Gate gate;
    std::atomic<int> ran{0};
    std::atomic<bool> sameThread{false};
    const std::thread::id caller = std::this_thread::get_id();
    JobThreads jobs;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(jobs.Start([&] {
            sameThread = sameThread || std::this_thread::get_id() == caller;
            gate.Wait();
            ran.fetch_add(1);
        }));
    }
    // Start returned while all three wait.
    EXPECT_EQ(jobs.Running(), 3);
    EXPECT_EQ(JobThreads::LiveInProcess(), before + 3);
    EXPECT_EQ(ran.load(), 0);
    gate.Open();
    jobs.JoinAll();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(jobs.Running(), 0);
    EXPECT_EQ(JobThreads::LiveInProcess(), before);
    EXPECT_FALSE(sameThread.load());
}

TEST(JobThreadsTest, CancelReachesTheJobsStartedBeforeItOnly)
{
    JobThreads jobs;
    std::atomic<bool> firstSawCancel{false};
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> secondSawCancel{false};
    Gate second;
    ASSERT_TRUE(jobs.Start([&] {
        WaitUntil([] { return CurrentJobCancelled(); });
        firstSawCancel = CurrentJobCancelled();
    }));
    EXPECT_FALSE(CurrentJobCancelled());
    jobs.CancelAll();
    ASSERT_TRUE(jobs.Start([&] {
        secondStarted = true;
        second.Wait();
        secondSawCancel = CurrentJobCancelled();
    }));
    ASSERT_TRUE(WaitUntil([&] { return jobs.Running() == 1 && secondStarted; }));
    second.Open();
    jobs.JoinAll();
    EXPECT_TRUE(firstSawCancel.load());
    EXPECT_FALSE(secondSawCancel.load());
    // The thread that cancels is no job: its own flag stays clear.
    EXPECT_FALSE(CurrentJobCancelled());
}

TEST(JobThreadsTest, GoingAwayCancelsAndJoinsTheJobsStillRunning)
{
    std::atomic<bool> ended{false};
    {
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start([&] {
            // Without a cancel this job would wait ten seconds.
            WaitUntil([] { return CurrentJobCancelled(); });
            ended = true;
        }));
    }
    EXPECT_TRUE(ended.load());
}

// The flag travels with work the job hands on, and stays readable after the job returned.
TEST(JobThreadsTest, TheJobsFlagOutlivesTheJob)
{
    JobThreads jobs;
    CancelFlag flag;
    EXPECT_FALSE(flag.Cancelled());
    std::atomic<bool> taken{false};
    ASSERT_TRUE(jobs.Start([&] {
        flag = CurrentJobFlag();
        taken = true;
    }));
    ASSERT_TRUE(WaitUntil([&] { return jobs.Running() == 0 && taken; }));
    EXPECT_FALSE(flag.Cancelled());
    jobs.CancelAll();
    EXPECT_TRUE(flag.Cancelled());
}

// A run of jobs leaves no ended thread behind: each start joins those that have returned.
TEST(JobThreadsTest, EndedJobsAreJoinedByTheNextStart)
{
    JobThreads jobs;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(jobs.Start([] {}));
        ASSERT_TRUE(WaitUntil([&] { return jobs.Running() == 0; }));
    }
    int tasks = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++tasks;
    // The test's own threads and a few at most; 200 unjoined jobs would not all be gone.
    EXPECT_LT(tasks, 20);
}

// Jobs give way to the thread that holds the process's id (the GUI thread); the thread that
// starts them keeps its priority.
TEST(JobThreadsTest, JobsRunBelowTheMainThreadsPriority)
{
    const int mainNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    std::atomic<int> jobNiceness{-100};
    {
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start(
            [&] { jobNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); }));
    }
    EXPECT_EQ(jobNiceness.load(), std::min(mainNiceness + 10, 19));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid())), mainNiceness);
}

TEST(JobThreadsTest, TheStartHookRunsOnTheJobsThreadBeforeItsWork)
{
    std::atomic<int> order{0};
    std::atomic<int> hookAt{-1};
    std::atomic<int> workAt{-1};
    std::atomic<bool> hookOnCaller{true};
    const std::thread::id caller = std::this_thread::get_id();
    SetJobStartHookForTests([&] {
        hookOnCaller = std::this_thread::get_id() == caller;
        hookAt = order.fetch_add(1);
    });
    {
        JobThreads jobs;
        ASSERT_TRUE(jobs.Start([&] { workAt = order.fetch_add(1); }));
    }
    SetJobStartHookForTests({});
    EXPECT_EQ(hookAt.load(), 0);
    EXPECT_EQ(workAt.load(), 1);
    EXPECT_FALSE(hookOnCaller.load());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEVO_SANITIZED 1
#endif
#endif

// A thread the system will not make fails the job's start; the program goes on. The test
// runs itself again as a new process (one with no thread stacks kept for reuse) whose
// address space is too small for another thread's stack.
TEST(JobThreadsTest, AThreadThatCannotBeMadeFailsTheStartInsteadOfEndingTheProgram)
{
#ifdef ZEVO_SANITIZED
    GTEST_SKIP() << "the sanitizers' own mappings need the address space this test takes away";
#else
    if (std::getenv("ZEVO_JOB_WITHOUT_THREADS")) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t used = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE);
        const rlimit limit{used + (1 << 20), used + (1 << 20)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        std::atomic<bool> ran{false};
        JobThreads jobs;
        const bool started = jobs.Start([&] { ran = true; });
        jobs.JoinAll();
        ::_exit(started ? 1 : ran ? 2 : 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("ZEVO_JOB_WITHOUT_THREADS", "1", 1);
        ::execl("/proc/self/exe", "test_job_threads",
                "--gtest_filter=JobThreadsTest.AThreadThatCannotBeMadeFails*", nullptr);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    // 1: the thread was made after all; 2: the work ran although the start failed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
} // namespace zevo
