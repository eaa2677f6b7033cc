// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "process_lines.h"

#include <QList>

namespace zevo::test {

QString WaitForLine(QProcess& process, QByteArray& seen, const QByteArray& prefix, int limitMs)
{
    constexpr int kPollMs = 100;
    // Each round counts as 100 ms even when waitForReadyRead returns early, so the real wait can
    // be shorter than limitMs.
    for (int waited = 0; waited < limitMs; waited += kPollMs) {
        seen += process.readAllStandardOutput();
        // All of `seen` is searched, including output a caller kept from an earlier call, so a
        // line already read matches at once.
        for (const QByteArray& line : seen.split('\n')) {
            if (line.startsWith(prefix))
                return QString::fromUtf8(line.mid(prefix.size()));
        }
        if (process.state() != QProcess::Running)
            break;
        process.waitForReadyRead(kPollMs);
    }
    return QString();
}

} // namespace zevo::test
