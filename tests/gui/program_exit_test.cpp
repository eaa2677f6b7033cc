// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include "support/process_lines.h"
#include "support/raw_http_server.h"

namespace zevo {
namespace {

// How long the probe may take to report a line.
constexpr int kLineLimitMs = 10000;

class ProgramExitTest : public ::testing::TestWithParam<const char*> {};

// Closing MainWindow ends the process promptly with status 0 while one worker is blocked in
// a network read and another waits for its message box: from the loop itself, and while a
// routine on the GUI thread keeps pumping events.
TEST_P(ProgramExitTest, ExitsAtOnceWithZeroWhileWorkersAreBlocked)
{
    test::RawHttpServer server([](const test::RecordedRequest&) {
        test::ScriptedResponse silent;
        silent.neverAnswer = true;
        return silent;
    });

    const QString probePath = QStringLiteral(ZEVO_EXIT_PROBE);
    const QString settings = QFileInfo(probePath).absolutePath() + QStringLiteral("/zevo.ini");
    const bool settingsExisted = QFileInfo::exists(settings);

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(probePath, {QString::fromStdString(server.Url("/never.mp3"))});
    ASSERT_TRUE(probe.waitForStarted(10000));

    QByteArray output;
    const QString ready = test::WaitForLine(probe, output, "ready ", kLineLimitMs);
    ASSERT_EQ(ready, QStringLiteral("2")) << output.toStdString();
    // SaveFolder was loaded before the loop ran: the program's directory, no settings file.
    if (!settingsExisted) {
        EXPECT_EQ(test::WaitForLine(probe, output, "folder ", kLineLimitMs),
                  QFileInfo(probePath).absolutePath());
        EXPECT_FALSE(QFileInfo::exists(settings));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 10000));

    QElapsedTimer closed;
    closed.start();
    probe.write(QByteArray(GetParam()) + "\n");
    probe.closeWriteChannel();
    const bool finished = probe.waitForFinished(15000);
    // The goal is well under a second; the bound only proves that nothing held the exit.
    EXPECT_LT(closed.elapsed(), 5000);
    if (!finished) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the program did not end after its window closed";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    const QByteArray errors = probe.readAllStandardError();
    EXPECT_FALSE(errors.contains("QThread")) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CloseWays, ProgramExitTest,
                         ::testing::Values("close", "close-in-pump", "close-in-search",
                                           "close-in-preview"));

// The partial files of the program's own downloads in `folder`.
QStringList PartialFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".zevo-download-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// A server that sends the head and the first 20000 bytes of a song of a million, then holds
// the connection open without another byte.
test::ScriptedResponse HeldSong(const test::RecordedRequest&)
{
    test::ScriptedResponse held =
        test::ScriptedResponse::Ok(std::string(1000000, 'x'), "audio/mpeg");
    held.stallAfterBytes = 20000;
    return held;
}

// The download probe, started against a server that holds its download open.
class DownloadProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(ZEVO_DOWNLOAD_EXIT_PROBE),
                    {QStringLiteral("127.0.0.1:") + QString::number(server.Port()), folder.path()});
        ASSERT_TRUE(probe.waitForStarted(10000));
        test::WaitForLine(probe, output, "ready", kLineLimitMs);
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
        ASSERT_EQ(PartialFiles(folder.path()).size(), 1);
    }
    void TearDown() override
    {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(5000);
        }
    }

    test::RawHttpServer server{&HeldSong};
    QTemporaryDir folder;
    QProcess probe;
    QByteArray output;
};

// Closing with a download running asks first, naming how many; Yes ends the program and
// the download's hidden partial file goes with it.
TEST_F(DownloadProbeTest, CloseAsksAndYesEndsTheDownloadsWithoutLeftovers)
{
    probe.write("close-yes\n");
    probe.closeWriteChannel();
    EXPECT_EQ(test::WaitForLine(probe, output, "asked ", kLineLimitMs),
              QString::fromUtf8("还有 1 首歌曲正在下载，确定要退出吗？"))
        << output.toStdString();
    ASSERT_TRUE(probe.waitForFinished(10000)) << "the program did not end after Yes";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(PartialFiles(folder.path()), QStringList());
}

class DownloadSignalTest : public DownloadProbeTest, public ::testing::WithParamInterface<int> {};

// No keeps the window and the download; a signal that ends the program then (a kill, Ctrl-C,
// a closed terminal) still takes the partial file with it.
TEST_P(DownloadSignalTest, NoKeepsTheWindowAndASignalLeavesNoPartialFile)
{
    probe.write("close-no\n");
    probe.closeWriteChannel();
    EXPECT_FALSE(test::WaitForLine(probe, output, "asked ", kLineLimitMs).isEmpty());
    test::WaitForLine(probe, output, "kept", kLineLimitMs);
    EXPECT_TRUE(output.contains("kept\n")) << output.toStdString();
    EXPECT_EQ(probe.state(), QProcess::Running);
    EXPECT_EQ(PartialFiles(folder.path()).size(), 1);

    ::kill(static_cast<pid_t>(probe.processId()), GetParam());
    ASSERT_TRUE(probe.waitForFinished(10000)) << "the signal did not end the program";
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(PartialFiles(folder.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, DownloadSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

} // namespace
} // namespace zevo
