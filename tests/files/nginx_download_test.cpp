// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads from a real nginx on 127.0.0.1, started with a configuration of the test's own
// on a free port. Skipped where nginx is not installed.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "files/song_download.h"
#include "song_files_fixture.h"
#include "support/closed_port.h"
#include "support/test_files.h"
#include "text/gbk.h"
#include "web/request_headers.h"

namespace zevo::test {
namespace {

// Starts a real nginx as a child process on a free loopback port, serving a temporary www folder
// that holds a 3 MiB song and a /moved.mp3 redirect, and runs the song download against it through
// the fixture. NginxServer writes its own configuration, waits for the pid file as its sign of
// readiness, and on destruction terminates or kills the process and removes its directory. For
// each path the test checks the row's status cell and the exact files under the fixture root, then
// checks that all four logged requests carry the default agent. kStartLimitMs bounds both the wait
// for start and the wait for stop, in milliseconds.
constexpr int kStartLimitMs = 5000;

// One nginx in the foreground with its files in a temporary directory, serving `root`; it
// logs each request's agent. Stopped by the destructor.
class NginxServer {
public:
    explicit NginxServer(const std::string& root)
    {
        m_directory = MakeTemporaryDirectory("zevo-nginx-");
        {
            const ClosedPort probe; // a free port, let go just before nginx binds it
            m_port = probe.Port();
        }
        const std::string config = m_directory + "/nginx.conf";
        WriteFileBytes(config, Configuration(root));
        // Only /usr/sbin and /usr/bin are searched. An empty result returns with m_running false,
        // which Running reports.
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // -p makes the configuration's relative paths (pid, logs, temp folders) resolve inside the
        // temporary directory, and -e puts the error log there too.
        m_process.start(program,
                        {QStringLiteral("-p"), QString::fromStdString(m_directory),
                         QStringLiteral("-c"), QString::fromStdString(config), QStringLiteral("-e"),
                         QString::fromStdString(m_directory + "/error.log")});
        if (!m_process.waitForStarted(kStartLimitMs))
            return;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
        // A started process is not yet a serving one: this loop polls every 20 ms for the pid
        // file. It stops at the deadline or as soon as the process exits.
        while (std::chrono::steady_clock::now() < deadline
               && m_process.state() == QProcess::Running) {
            if (std::filesystem::exists(m_directory + "/nginx.pid")) {
                m_running = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~NginxServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // terminate asks nginx to stop, and kill follows only if it has not finished within
            // kStartLimitMs.
            m_process.terminate();
            if (!m_process.waitForFinished(kStartLimitMs)) {
                m_process.kill();
                m_process.waitForFinished(kStartLimitMs);
            }
        }
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::filesystem::remove_all(m_directory, ignored);
    }

    bool Installed() const { return m_process.state() != QProcess::NotRunning || m_running; }
    bool Running() const { return m_running; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // The agent of every request served so far, one a line.
    // nginx logs a request after it has answered it, so the last line may come a moment
    // after the client is done: wait for `lines` lines, up to two seconds.
    std::string AgentLog(int lines) const
    {
        std::string log;
        for (int i = 0; i < 200; ++i) {
            log = ReadFileBytes(m_directory + "/agents.log");
            // Lines are counted by their newline, so a last line still being written is not
            // counted yet.
            if (std::count(log.begin(), log.end(), '\n') >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return log;
    }
    std::string ErrorLog() const { return ReadFileBytes(m_directory + "/error.log"); }

private:
    std::string Configuration(const std::string& root) const
    {
        const std::string port = std::to_string(m_port);
        // daemon off and master_process off keep nginx one foreground process that QProcess can
        // stop, and every temp path points at tmp under the prefix. The agents log format writes
        // only $http_user_agent, one line per request, which AgentLog counts.
        std::string text = "daemon off;\nmaster_process off;\npid nginx.pid;\n"
                           "events { worker_connections 64; }\n"
                           "http {\n"
                           "  log_format agents '$http_user_agent';\n"
                           "  access_log agents.log agents;\n"
                           "  client_body_temp_path tmp;\n  proxy_temp_path tmp;\n"
                           "  fastcgi_temp_path tmp;\n  uwsgi_temp_path tmp;\n"
                           "  scgi_temp_path tmp;\n"
                           "  server {\n"
                           "    listen 127.0.0.1:"
                           + port + ";\n    root " + root + ";\n"
                           + "    location = /moved.mp3 { return 302 /song.mp3; }\n"
                             "  }\n"
                             "}\n";
        return text;
    }

    std::string m_directory;
    int m_port = 0;
    QProcess m_process;
    bool m_running = false;
};

class NginxDownloadTest : public SongFilesTest {};

TEST_F(NginxDownloadTest, SongFromNginxIsStoredWhole)
{
    // Checked before anything is built, in the same two folders NginxServer searches, so a missing
    // nginx is a skip and not a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                       {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
            .isEmpty())
        GTEST_SKIP() << "nginx is not installed";
    const std::string www = m_root + "/www";
    std::filesystem::create_directory(www);
    const std::string song = BinaryPatternBytes(3 << 20, 5);
    WriteFileBytes(www + "/song.mp3", song);
    NginxServer nginx(www);
    // An nginx that exists but never became ready fails the test, with its error log as the
    // message.
    ASSERT_TRUE(nginx.Running()) << nginx.ErrorLog();

    struct Case {
        const char* path;
        Text status;
    };
    const Case cases[] = {
        {"/song.mp3", Gbk("下载成功")},
        {"/moved.mp3", Gbk("下载成功")},
        {"/missing.mp3", Gbk("下载失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts with no song file and no rows, so the tree check sees only what this
        // case produced.
        std::filesystem::remove(SongPath("Singer", "Song"));
        m_songs.ClearRows();
        const int row = AddSelectedRow("Song", "Singer", "MUSIC_9", nginx.Url(c.path));
        DownloadSong(m_context);
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), c.status);
        const bool stored = c.status == Gbk("下载成功");
        // The fixture root must hold save, then the song only when it was stored, then www with
        // its song: a failed download leaves no file.
        std::vector<std::string> expected{"save"};
        if (stored)
            expected.push_back("save/Singer - Song.mp3");
        expected.push_back("www");
        expected.push_back("www/song.mp3");
        EXPECT_EQ(TreeEntries(), expected);
        if (stored) {
            EXPECT_TRUE(ReadFileBytes(SongPath("Singer", "Song")) == song);
        }
    }
    // Every request (the redirect's two legs counted) carried the program's agent.
    const std::string agentLine = std::string(kDefaultUserAgent) + "\n";
    std::string expectedLog;
    // Four lines: /song.mp3, /moved.mp3 and the /song.mp3 it leads to, and /missing.mp3.
    for (int i = 0; i < 4; ++i)
        expectedLog += agentLine;
    EXPECT_EQ(nginx.AgentLog(4), expectedLog);
}

} // namespace
} // namespace zevo::test
