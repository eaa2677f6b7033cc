// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A window's jobs: their results come to the GUI thread as values, to an owner that is
// still there, and not at all once cancelled.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

#include "qt_jobs/gui_jobs.h"
#include "support/event_wait.h"

namespace zevo {
namespace {

using test::RunEventsUntil;

// An owner of jobs as a window part is: a QObject that holds them.
class Owner : public QObject {
public:
    GuiJobs jobs{this};
};

TEST(GuiJobsTest, TheResultReachesTheOwnerOnTheGuiThread)
{
    Owner owner;
    std::atomic<bool> workOnGui{true};
    std::string delivered;
    bool deliveredOnGui = false;
    ASSERT_TRUE(owner.jobs.Start<std::string>(
        [&] {
            workOnGui = OnGuiThread();
            return std::string("answer");
        },
        [&](std::string result) {
            delivered = result;
            deliveredOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        }));
    ASSERT_TRUE(RunEventsUntil([&] { return !delivered.empty(); }, 10000));
    EXPECT_EQ(delivered, "answer");
    EXPECT_TRUE(deliveredOnGui);
    EXPECT_FALSE(workOnGui.load());
}

// Cancelled while its result waits in the queue, or before it returns: nothing comes.
TEST(GuiJobsTest, ACancelledJobHandsOverNothing)
{
    Owner owner;
    int delivered = 0;
    std::atomic<bool> returned{false};
    ASSERT_TRUE(owner.jobs.Start<int>(
        [&] {
            returned = true;
            return 1;
        },
        [&](int) { ++delivered; }));
    // The result is queued by now, but the loop has not run.
    ASSERT_TRUE(RunEventsUntil([&] { return owner.jobs.Running() == 0; }, 10000));
    ASSERT_TRUE(returned.load());
    owner.jobs.CancelAll();
    ASSERT_TRUE(owner.jobs.Start<int>(
        [] {
            // Waits for its cancel, as a network wait would.
            while (!CurrentJobCancelled())
                QThread::msleep(5);
            return 2;
        },
        [&](int) { ++delivered; }));
    owner.jobs.CancelAll();
    owner.jobs.JoinAll();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

// The owner going away takes its jobs with it: they are cancelled and joined, and a result
// they queued is dropped, never handed to what is gone.
TEST(GuiJobsTest, AnOwnerThatGoesJoinsItsJobsAndGetsNothingAfterwards)
{
    auto delivered = std::make_shared<int>(0);
    std::atomic<bool> ended{false};
    {
        auto owner = std::make_unique<Owner>();
        ASSERT_TRUE(owner->jobs.Start<int>(
            [&] {
                while (!CurrentJobCancelled())
                    QThread::msleep(5);
                ended = true;
                return 1;
            },
            [delivered](int) { ++*delivered; }));
        ASSERT_TRUE(owner->jobs.Start<int>([] { return 2; }, [delivered](int) { ++*delivered; }));
        ASSERT_TRUE(RunEventsUntil([&] { return owner->jobs.Running() == 1; }, 10000));
    }
    EXPECT_TRUE(ended.load());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*delivered, 0);
}

} // namespace
} // namespace zevo
