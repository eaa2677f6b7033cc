// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Closing MainWindow ends the process promptly while forty workers are still busy: thirty
// resolutions waiting for a document that never comes, six downloads stalled midway and
// four downloads waiting for their message box. Files that were in SaveFolder before stay
// as they were, and the stalled downloads leave no partial file.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "fault_fixture.h"
#include "support/process_lines.h"
#include "support/raw_http_server.h"

namespace zevo::test {
namespace {

// How long the loaded probe may take to report a line.
constexpr int kLineLimitMs = 15000;

class ExitUnderLoadTest : public FaultTest {};

TEST_F(ExitUnderLoadTest, ProgramEndsAtOnceWithWorkInFlight)
{
    std::vector<AnswerRecord> records;
    for (int i = 0; i < 12; ++i)
        records.push_back(
            {"MUSIC_" + std::to_string(i), "Song " + std::to_string(i), "Album", "Singer"});
    const std::string answer = FormatSearchAnswer(records);
    const std::string song = PatternBytes(100000, 6);
    RawHttpServer server([&](const RecordedRequest& request) {
        if (request.target.rfind("/webmusic/getsjplayinfo", 0) == 0)
            return ScriptedResponse::Ok(answer, "text/plain");
        ScriptedResponse silent = ScriptedResponse::Ok(song, "audio/mpeg");
        if (request.target.rfind("/resource/", 0) == 0)
            silent.stallAfterBytes = 30000;
        else
            silent.neverAnswer = true;
        return silent;
    });
    WriteFileBytes(m_saveDir + "/Singer - Kept.mp3", PatternBytes(4000, 7));
    const FileContents before = ReadTree(m_saveDir);

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(
        QStringLiteral(ZEVO_LOAD_EXIT_PROBE),
        {QStringLiteral("127.0.0.1:%1").arg(server.Port()), QString::fromStdString(m_saveDir)});
    ASSERT_TRUE(probe.waitForStarted(10000));
    struct KillOnFailure {
        QProcess& process;
        ~KillOnFailure()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    } killer{probe};

    QByteArray output;
    const QString ready = WaitForLine(probe, output, "ready ", kLineLimitMs);
    ASSERT_FALSE(ready.isEmpty()) << output.toStdString()
                                  << probe.readAllStandardError().toStdString();
    EXPECT_GE(ready.toInt(), 40);
    // The work has reached the server: documents asked for, downloads under way.
    const auto count = [&server](const char* prefix) {
        int n = 0;
        for (const RecordedRequest& request : server.Requests())
            n += request.target.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    const Stopwatch waiting;
    while (!(count("/webmusic/st/") >= 1 && count("/resource/") >= 6)
           && waiting.ElapsedMs() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(count("/webmusic/st/"), 1) << output.toStdString();
    ASSERT_GE(count("/resource/"), 6) << output.toStdString();

    QElapsedTimer clock;
    clock.start();
    probe.write("close\n");
    probe.closeWriteChannel();
    const bool finished = probe.waitForFinished(10000);
    const qint64 exitMs = clock.elapsed();
    std::printf("[ load     ] exit with %s workers in flight (%d documents, %d downloads asked "
                "for): %lld ms\n",
                ready.toUtf8().constData(), count("/webmusic/st/"), count("/resource/"),
                static_cast<long long>(exitMs));
    ASSERT_TRUE(finished) << "the program did not end after its window closed";
    EXPECT_LT(exitMs, 5000);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_FALSE(probe.readAllStandardError().contains("QThread"));

    FileContents after = ReadTree(m_saveDir);
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after[name] == bytes) << name << " changed";
    // The downloads cut off by the exit took their hidden partial files with them.
    for (const auto& entry : std::filesystem::directory_iterator(m_saveDir))
        EXPECT_NE(entry.path().filename().string().rfind(".zevo-download-", 0), 0u)
            << entry.path().filename().string() << " was left behind";
}

} // namespace
} // namespace zevo::test
