// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The longest gap between two iterations of the GUI thread's event loop.

#include <algorithm>

#include <time.h>

#include <QElapsedTimer>
#include <QTimer>

namespace zevo::bench {

// Stamps every loop iteration the GUI thread gets, through a 1 ms timer. Besides the longest
// gap in wall time it keeps the longest in the GUI thread's own processor time: the work of
// one iteration, which other load on the machine does not stretch.
class LoopStamps {
public:
    LoopStamps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Stamp(); });
    }

    void Start()
    {
        m_longestNs = 0;
        m_longestCpuNs = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = ThreadCpuNs();
        m_timer.start();
    }
    // The longest gap in milliseconds, less the timer's own interval.
    double Stop()
    {
        Stamp();
        m_timer.stop();
        return std::max(0.0, static_cast<double>(m_longestNs) / 1e6 - 1.0);
    }
    // The most processor time the GUI thread spent between two stamps, in milliseconds.
    double LongestCpuMs() const { return static_cast<double>(m_longestCpuNs) / 1e6; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
    }

    void Stamp()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_longestCpuNs = std::max(m_longestCpuNs, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
};

} // namespace zevo::bench
