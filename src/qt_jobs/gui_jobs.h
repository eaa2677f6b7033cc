// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Jobs of a window: each runs on a thread of its own (JobThreads) and hands its result, as a
// value, to its owner on the GUI thread. A job cancelled before its result is handed over
// hands over nothing: the owner has moved on.

#include <QObject>

#include <functional>
#include <utility>

#include "os/job_threads.h"
#include "qt_jobs/gui_thread.h"

namespace zevo {

class GuiJobs {
public:
    // `owner` lives on the GUI thread and holds this object, so the jobs are joined before
    // it goes.
    explicit GuiJobs(QObject* owner) : m_owner(owner) {}

    // Runs `work` on a job thread; `deliver` gets what it returns on the GUI thread unless
    // the job is cancelled first. False when no thread could be made: nothing runs then.
    template <typename Result>
    bool Start(std::function<Result()> work, std::function<void(Result)> deliver)
    {
        QObject* owner = m_owner;
        return m_threads.Start([owner, work = std::move(work), deliver = std::move(deliver)] {
            Result result = work();
            const CancelFlag flag = CurrentJobFlag();
            if (flag.Cancelled())
                return;
            PostToGuiThread(owner, [flag, deliver, result = std::move(result)] {
                if (!flag.Cancelled())
                    deliver(result);
            });
        });
    }

    // Cancels the jobs started so far: their network waits end within about a second, and
    // their results are not handed over.
    void CancelAll() { m_threads.CancelAll(); }
    // Waits until every job started so far has returned.
    void JoinAll() { m_threads.JoinAll(); }
    // Jobs started and not returned yet.
    int Running() const { return m_threads.Running(); }

private:
    QObject* m_owner;
    JobThreads m_threads;
};

} // namespace zevo
