// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a child process's standard output line by line, bounded by time.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace zevo::test {

// Reads the process's output into `seen` until a line starting with `prefix` arrives and
// returns the rest of that line; an empty string when the process ends first or `limitMs`
// pass. `seen` keeps everything read, for the failure message.
QString WaitForLine(QProcess& process, QByteArray& seen, const QByteArray& prefix, int limitMs);

} // namespace zevo::test
