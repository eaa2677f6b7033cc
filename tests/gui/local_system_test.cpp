// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "core/system_services.h"
#include "os/job_threads.h"
#include "support/test_files.h"
#include "text/gbk.h"

// The system services beside what Qt reports: the window depends on both agreeing.

namespace zevo {
namespace {

// QFile::decodeName reads the native bytes in the locale's file-name encoding, so a FilePath can
// be handed to QDir and compared with the paths Qt itself reports.
QString NameOf(const FilePath& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.Native()));
}

// Three jobs block on one condition variable; the count of live workers is read from a separate
// LocalSystem, so a job started through JobThreads must show up there while it runs and drop out
// once it returns.
TEST(LocalSystemTest, JobsRunOnTheirOwnThreadsAndCountAsWorkers)
{
    LocalSystem system;
    JobThreads jobs;
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by the mutex; the wait's predicate lets a job that reaches cv.wait after notify_all
    // still see it and go on, so no wakeup is lost.
    bool release = false;
    std::atomic<int> finished{0};
    std::thread::id workerId;
    EXPECT_EQ(system.LiveWorkers(), 0);
    for (int i = 0; i < 3; ++i) {
        jobs.Start([&] {
            {
                std::unique_lock lock(mutex);
                // Every job writes here in turn; whichever wrote last, it must not be the test's
                // thread.
                workerId = std::this_thread::get_id();
                cv.wait(lock, [&] { return release; });
            }
            finished.fetch_add(1);
        });
    }
    // Start returned while all three are still blocked.
    EXPECT_EQ(system.LiveWorkers(), 3);
    EXPECT_EQ(finished.load(), 0);
    {
        std::lock_guard lock(mutex);
        // Set under the lock before notifying, so a job that checks the predicate between these
        // steps cannot miss it.
        release = true;
    }
    cv.notify_all();
    // qWaitFor keeps the event loop turning for up to 5 s while the workers count down as their
    // jobs return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return system.LiveWorkers() == 0; }, 5000));
    EXPECT_EQ(finished.load(), 3);
    EXPECT_NE(workerId, std::this_thread::get_id());
}

// Workers give way to the GUI thread; the thread that starts them keeps its priority.
TEST(LocalSystemTest, WorkersRunBelowTheGuiThreadsPriority)
{
    LocalSystem system;
    JobThreads jobs;
    // With PRIO_PROCESS and a thread id from gettid, getpriority reads that one thread's niceness
    // rather than the whole process's.
    const int guiNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    // Outside the niceness range, so a job that never ran fails the equality below.
    std::atomic<int> workerNiceness{-100};
    jobs.Start(
        [&] { workerNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return system.LiveWorkers() == 0; }, 5000));
    // Ten steps below the GUI thread, as far as the lowest niceness allows.
    EXPECT_EQ(workerNiceness.load(), std::min(guiNiceness + 10, 19));
    // Holds only while the GUI thread is below 19: at 12 the worker gets min(22, 19) = 19, which
    // is greater; at 19 both would be 19, which is why the next test skips such cases.
    EXPECT_GT(workerNiceness.load(), guiNiceness);
    // Starting a worker must leave the starting thread's own niceness as it was.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), guiNiceness);
}

// A program started with `nice` keeps its workers below its GUI thread: the test above, run
// by `nice -n 10`.
TEST(LocalSystemTest, WorkersRunBelowAGuiThreadStartedWithNice)
{
    // The child runs ten steps nicer than this process: at 9 the child's GUI thread is at 19, its
    // worker at min(29, 19) = 19, and the strict comparison above could not hold.
    if (::getpriority(PRIO_PROCESS, 0) + 10 >= 19)
        GTEST_SKIP() << "already niced so far that the test above covers it";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary under nice, filtered to the single priority test above.
    child.start(
        QStringLiteral("nice"),
        {QStringLiteral("-n"), QStringLiteral("10"), QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_filter=LocalSystemTest.WorkersRunBelowTheGuiThreadsPriority")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped or filtered-out test also ends with exit code 0, so the summary line is matched to
    // prove the one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(LocalSystemTest, Directories)
{
    LocalSystem system;
    const FilePath program = system.ProgramDirectory();
    ASSERT_FALSE(program.IsEmpty());
    // The program directory carries no trailing separator, while the desktop directory below does.
    EXPECT_FALSE(program.EndsWithSeparator());
    EXPECT_EQ(QDir(NameOf(program)).canonicalPath(),
              QDir(QCoreApplication::applicationDirPath()).canonicalPath());

    const FilePath desktop = system.DesktopDirectory();
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (expected.isEmpty()) {
        EXPECT_TRUE(desktop.IsEmpty());
    } else {
        ASSERT_FALSE(desktop.IsEmpty());
        EXPECT_TRUE(desktop.EndsWithSeparator());
        // Compared as absolute, not canonical, paths, since the desktop folder need not exist.
        EXPECT_EQ(QDir(NameOf(desktop)).absolutePath(), QDir(expected).absolutePath());
    }

    // The folders come from the toolkit-free services; they must be the ones Qt names, so
    // the window finds its settings where it always did.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(QDir(NameOf(system.ConfigDirectory())).absolutePath(), QDir(config).absolutePath());
    // The expected download folder is the first of Music and Download that exists as a directory,
    // else the home folder.
    QString userFolder = QDir::homePath();
    for (const auto location : {QStandardPaths::MusicLocation, QStandardPaths::DownloadLocation}) {
        const QString dir = QStandardPaths::writableLocation(location);
        if (!dir.isEmpty() && QFileInfo(dir).isDir()) {
            userFolder = dir;
            break;
        }
    }
    EXPECT_EQ(QDir(NameOf(system.UserDownloadFolder())).absolutePath(),
              QDir(userFolder).absolutePath());
    // Portable means the program's directory is writable and does not lie under /usr/.
    EXPECT_EQ(system.ProgramIsPortable(),
              QFileInfo(QCoreApplication::applicationDirPath()).isWritable()
                  && !QCoreApplication::applicationDirPath().startsWith(QLatin1String("/usr/")));
}

TEST(LocalSystemTest, FilesAndSettingsUseGbkNames)
{
    LocalSystem system;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder's name in native bytes, so the GBK-named files below are built from it.
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    const FilePath file(base + "/歌手 - 歌曲.mp3");
    const FilePath other(base + "/other.mp3");
    EXPECT_FALSE(PathExists(file));
    // The length is given as 5 so the embedded zero byte is written too instead of ending the
    // string.
    EXPECT_TRUE(test::WriteWholeFile(file.Native(), Bytes("ID3\0x", 5)));
    EXPECT_TRUE(PathExists(file));
    // Qt finds the file under its UTF-8 name: the native name and Qt's name agree.
    EXPECT_TRUE(QFile::exists(dir.path() + QString::fromUtf8("/歌手 - 歌曲.mp3")));
    EXPECT_TRUE(test::WriteWholeFile(other.Native(), "other"));
    // The target exists, so the rename fails; the next line only succeeds if that failure left the
    // source where it was.
    EXPECT_FALSE(RenameNoReplace(other, file));
    EXPECT_TRUE(RenameNoReplace(other, FilePath(base + "/moved.mp3")));

    const FilePath ini(base + "/zevo.ini");
    // A missing file reads as empty, so the default comes back.
    EXPECT_EQ(ReadIniFile(ini).Value("a", "a", "D"), "D");
    EXPECT_TRUE(WriteIniValue(ini, "a", "a", Gbk("/音乐")));
    EXPECT_EQ(ReadIniFile(ini).Value("a", "a", "D"), Gbk("/音乐"));
}

} // namespace
} // namespace zevo
