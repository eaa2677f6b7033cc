#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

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

    probe.write(QByteArray(GetParam()) + "\n");
    probe.closeWriteChannel();
    const bool finished = probe.waitForFinished(15000);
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

INSTANTIATE_TEST_SUITE_P(CloseWays, ProgramExitTest, ::testing::Values("close", "close-in-pump"));

} // namespace
} // namespace zevo
