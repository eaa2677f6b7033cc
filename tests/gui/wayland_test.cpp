// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program on a Wayland-only desktop: weston's headless backend as the compositor, no X
// server, Qt's Wayland platform plugin. Skipped where weston is missing or cannot start.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/process_lines.h"

namespace zevo {
namespace {

// Each awaited line of the probe gets this long, because it covers the probe starting up on the
// compositor as well as its own work.
constexpr int kLineLimitMs = 15000;

TEST(WaylandTest, WindowAndMenuActionOnAHeadlessCompositor)
{
    // This searches PATH. When weston is absent the test is skipped, not failed.
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        GTEST_SKIP() << "no weston on this machine";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The runtime directory is restricted to its owner, as XDG_RUNTIME_DIR is expected to be.
    // weston creates its socket there.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = QStringLiteral("zevo-wayland-test");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Without DISPLAY and WAYLAND_DISPLAY, neither weston nor the probe can reach an X server or
    // compositor that is already running.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess compositor;
    compositor.setProcessEnvironment(environment);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(weston,
                     {QStringLiteral("--backend=headless-backend.so"),
                      QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0")});
    // Listening means weston started, and then within 5 seconds either its socket file appeared or
    // it exited. The last check tells those two cases apart.
    const bool listening =
        compositor.waitForStarted(5000)
        && QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(runtime.path() + QLatin1Char('/') + socket)
                       || compositor.state() != QProcess::Running;
            },
            5000)
        && compositor.state() == QProcess::Running;
    if (!listening) {
        compositor.kill();
        compositor.waitForFinished(5000);
        // A weston that cannot run here skips the test and shows its merged output.
        GTEST_SKIP() << "weston did not start: " << compositor.readAll().toStdString();
    }

    // The probe connects to the test socket, and the platform variable forces Qt's Wayland plugin
    // instead of a fallback.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZEVO_WAYLAND_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    // This collects everything read from the probe, so the report below can search it for "menu
    // shown".
    QByteArray output;
    EXPECT_EQ(test::WaitForLine(probe, output, "platform ", kLineLimitMs),
              QStringLiteral("wayland"))
        << probe.readAllStandardError().toStdString();
    EXPECT_EQ(test::WaitForLine(probe, output, "message ", kLineLimitMs),
              QString::fromUtf8("对不起，我已经有女朋友了！"))
        << output.toStdString() << probe.readAllStandardError().toStdString();
    const bool finished = probe.waitForFinished(10000);
    // A probe that hangs is killed so that no process outlives the test; the test still fails.
    if (!finished) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    // Whether the compositor let the menu open without an input event is its own business;
    // the run says which way the entry was picked.
    std::printf("[ wayland  ] %s\n", output.contains("menu shown")
                                         ? "menu shown, entry chosen in it"
                                         : "menu not shown, entry triggered");

    // This asks weston to stop, and kills it if it has not ended within 5 seconds.
    compositor.terminate();
    if (!compositor.waitForFinished(5000)) {
        compositor.kill();
        compositor.waitForFinished(5000);
    }
}

} // namespace
} // namespace zevo
