/*
 * Exercises QtRuntime inside a running QApplication: message boxes, detached workers and their
 * niceness, the clipboard, standard folders, file and INI access through byte-string paths, event
 * pumping, popup menus, registered windows and the folder browser. Tests of blocking dialogs and
 * menus arm a QTimer before the call, so the checks and the closing click run inside the nested
 * loop the call enters; if the call did not block there, `seen` would stay false. Worker tests
 * park a thread and poll from the GUI thread with QTest::qWaitFor, which keeps events flowing
 * meanwhile. Text goes in through Gbk() and is compared as UTF-8 QStrings.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "gui/qt_runtime.h"
#include "qt_text/qt_text.h"
#include "support/menu_clicks.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// Decodes the path's native bytes the way Qt decodes file names, so the result can be compared
// with paths Qt reports.
QString NameOf(const FilePath& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.Native()));
}

// A non-modal box is not the active modal widget, so it is found by scanning top-level widgets;
// the first visible box wins, and null means none is shown yet.
QMessageBox* VisibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(QtRuntimeTest, MessageBoxOnTheGuiThreadIsModal)
{
    QtRuntime runtime;
    // Each case pairs the flag handed to MessageBox with the icon the box must show, e.g. 48 must
    // give Warning.
    const struct {
        int flag;
        QMessageBox::Icon icon;
    } cases[] = {{64, QMessageBox::Information}, {48, QMessageBox::Warning},
                 {16, QMessageBox::Critical}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        bool seen = false;
        // Runs inside the modal loop of MessageBox; clicking Ok ends that loop, so the call
        // returns before the next case arms its own timer.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failed ASSERT only leaves the lambda; `seen` then stays false and the check after
            // the call reports it.
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
            EXPECT_EQ(box->text(), QString::fromUtf8("请先获取歌曲地址"));
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            EXPECT_EQ(box->parentWidget(), nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        runtime.MessageBox(Gbk("请先获取歌曲地址"), c.flag);
        EXPECT_TRUE(seen);
    }
}

TEST(QtRuntimeTest, MessageBoxFromAWorkerBlocksOnlyTheWorker)
{
    QtRuntime runtime;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        runtime.MessageBox(Gbk("下载失败"), 16);
        returned = true;
    });
    QMessageBox* box = nullptr;
    // The assignment inside the predicate keeps the box once found; qWaitFor processes events
    // while it polls, so the GUI thread can build the box the worker asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = VisibleMessageBox()) != nullptr; }, 5000));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8("下载失败"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
    // The GUI thread goes on while the worker waits for the box.
    QTest::qWait(100);
    EXPECT_FALSE(returned.load());
    box->button(QMessageBox::Ok)->click();
    // The worker is joined only after it has returned, so join cannot hang here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
}

TEST(QtRuntimeTest, StartThreadRunsDetachedAndCountsWorkers)
{
    QtRuntime runtime;
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> finished{0};
    // Written under the mutex by each worker; any one of them must differ from the GUI thread.
    std::thread::id workerId;
    EXPECT_EQ(runtime.LiveWorkers(), 0);
    for (int i = 0; i < 3; ++i) {
        // The lambda captures locals by reference; they outlive the workers because the test waits
        // for LiveWorkers to reach 0 before returning.
        runtime.StartThread([&] {
            {
                std::unique_lock lock(mutex);
                workerId = std::this_thread::get_id();
                // All three workers park here until `release` is set, so the count is read while
                // each is still alive.
                cv.wait(lock, [&] { return release; });
            }
            finished.fetch_add(1);
        });
    }
    // StartThread returned while all three are still blocked.
    EXPECT_EQ(runtime.LiveWorkers(), 3);
    EXPECT_EQ(finished.load(), 0);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    // The threads are detached and cannot be joined, so the test polls the runtime's count with a
    // deadline instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.LiveWorkers() == 0; }, 5000));
    EXPECT_EQ(finished.load(), 3);
    EXPECT_NE(workerId, std::this_thread::get_id());
}

// Workers give way to the GUI thread; the thread that starts them keeps its priority.
TEST(QtRuntimeTest, WorkersRunBelowTheGuiThreadsPriority)
{
    QtRuntime runtime;
    // On Linux, gettid with PRIO_PROCESS reads the niceness of this one thread rather than the
    // whole process.
    const int guiNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    // -100 lies outside the niceness range, so a worker that never ran cannot match the expected
    // value.
    std::atomic<int> workerNiceness{-100};
    runtime.StartThread([&] {
        workerNiceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runtime.LiveWorkers() == 0; }, 5000));
    // Ten steps below the GUI thread, as far as the lowest niceness allows.
    EXPECT_EQ(workerNiceness.load(), std::min(guiNiceness + 10, 19));
    EXPECT_GT(workerNiceness.load(), guiNiceness);
    // Starting a worker must leave the calling thread's own niceness untouched.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), guiNiceness);
}

// A program started with `nice` keeps its workers below its GUI thread: the test above, run
// by `nice -n 10`.
TEST(QtRuntimeTest, WorkersRunBelowAGuiThreadStartedWithNice)
{
    // At niceness 9 or more the child would start at 19 and its worker could not sit below it:
    // min(29, 19) = 19 is not greater, so the test is skipped.
    if (::getpriority(PRIO_PROCESS, 0) + 10 >= 19)
        GTEST_SKIP() << "already niced so far that the test above covers it";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this same binary under nice, filtered to the priority test, so the child's GUI thread
    // starts already niced by 10.
    child.start(QStringLiteral("nice"),
                {QStringLiteral("-n"), QStringLiteral("10"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=QtRuntimeTest.WorkersRunBelowTheGuiThreadsPriority")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matched nothing would also exit with 0, so the output must show that exactly
    // one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(QtRuntimeTest, ClipboardFromAnyThread)
{
    QtRuntime runtime;
    runtime.SetClipboardText(Gbk("http://a/歌.mp3"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://a/歌.mp3"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        runtime.SetClipboardText("http://b/2.mp3");
        done = true;
    });
    // qWaitFor keeps the GUI loop turning, so a call the worker hands to the GUI thread can finish
    // before the clipboard is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://b/2.mp3"));
}

TEST(QtRuntimeTest, Directories)
{
    QtRuntime runtime;
    const FilePath program = runtime.ProgramDirectory();
    ASSERT_FALSE(program.IsEmpty());
    // The program directory comes without a trailing separator, while the desktop directory must
    // end with one.
    EXPECT_FALSE(program.EndsWithSeparator());
    // canonicalPath resolves symbolic links on both sides before the two names are compared.
    EXPECT_EQ(QDir(NameOf(program)).canonicalPath(),
              QDir(QCoreApplication::applicationDirPath()).canonicalPath());

    const FilePath desktop = runtime.DesktopDirectory();
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // When Qt knows no desktop location, the runtime must report an empty path as well.
    if (expected.isEmpty()) {
        EXPECT_TRUE(desktop.IsEmpty());
    } else {
        ASSERT_FALSE(desktop.IsEmpty());
        EXPECT_TRUE(desktop.EndsWithSeparator());
        EXPECT_EQ(QDir(NameOf(desktop)).absolutePath(), QDir(expected).absolutePath());
    }

    // The folders come from the toolkit-free runtime; they must be the ones Qt names, so
    // the window finds its settings where it always did.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(QDir(NameOf(runtime.ConfigDirectory())).absolutePath(), QDir(config).absolutePath());
    QString userFolder = QDir::homePath();
    // The expected download folder is the first existing one of Music and Download, falling back
    // to the home folder.
    for (const auto location : {QStandardPaths::MusicLocation, QStandardPaths::DownloadLocation}) {
        const QString dir = QStandardPaths::writableLocation(location);
        if (!dir.isEmpty() && QFileInfo(dir).isDir()) {
            userFolder = dir;
            break;
        }
    }
    EXPECT_EQ(QDir(NameOf(runtime.UserDownloadFolder())).absolutePath(),
              QDir(userFolder).absolutePath());
    // Writable means the directory is writable and does not lie under /usr/; both parts must hold.
    EXPECT_EQ(runtime.ProgramDirectoryWritable(),
              QFileInfo(QCoreApplication::applicationDirPath()).isWritable()
                  && !QCoreApplication::applicationDirPath().startsWith(QLatin1String("/usr/")));
}

TEST(QtRuntimeTest, FilesAndSettingsUseGbkNames)
{
    QtRuntime runtime;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The native bytes of the temporary folder; FilePaths are built by appending literal names to
    // them.
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    const FilePath file(base + "/歌手 - 歌曲.mp3");
    EXPECT_FALSE(runtime.FileExists(file));
    // The explicit length of 5 keeps the embedded NUL byte in the written data.
    EXPECT_TRUE(runtime.WriteFile(file, Bytes("ID3\0x", 5)));
    EXPECT_TRUE(runtime.FileExists(file));
    EXPECT_TRUE(QFile::exists(dir.path() + QString::fromUtf8("/歌手 - 歌曲.mp3")));
    EXPECT_TRUE(runtime.WriteFile(FilePath(base + "/other.mp3"), "other"));
    // Renaming onto an existing file must fail; the rename to an unused name must then succeed.
    EXPECT_FALSE(runtime.RenameFile(FilePath(base + "/other.mp3"), file));
    EXPECT_TRUE(runtime.RenameFile(FilePath(base + "/other.mp3"), FilePath(base + "/moved.mp3")));

    const FilePath ini(base + "/zevo.ini");
    // A missing INI file yields the given default.
    EXPECT_EQ(runtime.IniRead(ini, "a", "a", "D"), "D");
    EXPECT_TRUE(runtime.IniWrite(ini, "a", "a", Gbk("/音乐")));
    EXPECT_EQ(runtime.IniRead(ini, "a", "a", "D"), Gbk("/音乐"));
}

TEST(QtRuntimeTest, ProcessEventsOnlyOnTheGuiThread)
{
    QtRuntime runtime;
    bool ran = false;
    // Queued on qApp, the lambda runs only when the GUI thread processes its events.
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    // ProcessEvents on a worker must not drain the GUI thread's queue, so `ran` is still false
    // afterwards.
    std::thread worker([&] { runtime.ProcessEvents(); });
    worker.join();
    EXPECT_FALSE(ran);
    runtime.ProcessEvents();
    EXPECT_TRUE(ran);
}

TEST(QtRuntimeTest, PopupMenuOpensAtThePointAndTakesEitherButton)
{
    QtRuntime runtime;
    QWidget owner;
    auto* menu = new QMenu(&owner);
    QAction* entry = menu->addAction(QStringLiteral("entry"));
    runtime.RegisterMenu(ProgramMenu::Song, menu);
    int picked = 0;
    QObject::connect(entry, &QAction::triggered, &owner, [&picked] { ++picked; });
    const struct {
        ScreenPoint at;
        Qt::MouseButton button;
    } cases[] = {{{40, 60}, Qt::LeftButton}, {{200, 100}, Qt::RightButton}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const int before = picked;
        // The program opens its menus where the user right-clicked: the pointer is there.
        test::MovePointerTo(QPoint(c.at.x, c.at.y));
        QPoint shownAt;
        // Fires inside the loop PopupMenu runs, with the menu as the active popup.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_EQ(popup, menu);
            shownAt = popup->pos();
            test::ClickMenuEntry(menu, entry, c.button);
        });
        runtime.PopupMenu(ProgramMenu::Song, c.at);
        // The menu must open exactly at the given point, where the pointer was moved.
        EXPECT_EQ(shownAt, QPoint(c.at.x, c.at.y));
        EXPECT_EQ(picked, before + 1);
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST(QtRuntimeTest, LoadWindowShowsAndRestores)
{
    QtRuntime runtime;
    // Loading a window that was never registered reports failure.
    EXPECT_FALSE(runtime.LoadWindow(ProgramWindow::Preview));
    QWidget preview;
    runtime.RegisterWindow(ProgramWindow::Preview, &preview);
    EXPECT_TRUE(runtime.LoadWindow(ProgramWindow::Preview));
    EXPECT_TRUE(preview.isVisible());
    preview.showMinimized();
    ASSERT_TRUE(preview.isMinimized());
    // Loading a minimized registered window brings it back to normal and keeps it visible.
    EXPECT_TRUE(runtime.LoadWindow(ProgramWindow::Preview));
    EXPECT_FALSE(preview.isMinimized());
    EXPECT_TRUE(preview.isVisible());
}

TEST(QtRuntimeTest, FolderBrowserGivesTheChosenFolderOrEmpty)
{
    QtRuntime runtime;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.path() + QString::fromUtf8("/下载");
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Qt's own dialog is a QFileDialog widget the timer can find and drive through its child
    // widgets.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);

    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        bool seen = false;
        // Fires inside the loop BrowseForFolder runs, once the dialog is the active modal widget.
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("请选择要保存的文件夹"));
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            // The edit field for typing a path; the user types the folder's full path.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            if (accept) {
                edit->setText(chosen);
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        const FilePath folder = runtime.BrowseForFolder(Gbk("请选择要保存的文件夹"));
        EXPECT_TRUE(seen);
        if (accept) {
            EXPECT_EQ(QDir(NameOf(folder)).canonicalPath(), QDir(chosen).canonicalPath());
        } else {
            // Cancelling the dialog must give an empty path, not the folder typed earlier.
            EXPECT_TRUE(folder.IsEmpty());
        }
    }
}

TEST(QtRuntimeTest, ShowFileInFolderRefusesAnEmptyPath)
{
    QtRuntime runtime;
    // An empty path is refused before anything is shown.
    EXPECT_FALSE(runtime.ShowFileInFolder(FilePath()));
}

} // namespace
} // namespace zevo
