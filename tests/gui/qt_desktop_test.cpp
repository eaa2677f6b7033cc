// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "gui/qt_desktop.h"
#include "qt_text/qt_text.h"
#include "support/menu_clicks.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// Turns the path's native bytes back into a QString with Qt's local file-name decoding, so the
// folder the browser returns can be compared with the QString path the test created.
QString NameOf(const FilePath& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.Native()));
}

// Scans the top-level widgets instead of asking for the active modal widget, because a box raised
// for a worker is non-modal and never becomes activeModalWidget; gives the first visible box
// found, or null when none is shown.
QMessageBox* VisibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// After `delayMs` on the event loop: `check` on the open modal dialog of type T, and `seen`
// set; a test failure when there is none.
template <typename T> void CheckModalDialog(int delayMs, bool& seen, std::function<void(T*)> check)
{
    // The timer is queued before the caller enters the blocking dialog call, so it fires inside
    // that dialog's own event loop. `seen` is captured by reference and must outlive the call. A
    // failed ASSERT leaves only the lambda, so `seen` stays false and the caller's
    // EXPECT_TRUE(seen) reports it.
    QTimer::singleShot(delayMs, [&seen, check = std::move(check)] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        check(dialog);
    });
}

TEST(QtDesktopTest, MessageBoxOnTheGuiThreadIsModal)
{
    QtDesktop desktop;
    // Each flag, cast to MessageIcon, must give the Qt icon paired with it. The box comes from the
    // GUI thread, so it is modal and has no parent.
    const struct {
        int flag;
        QMessageBox::Icon icon;
    } cases[] = {
        {64, QMessageBox::Information}, {48, QMessageBox::Warning}, {16, QMessageBox::Critical}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        bool seen = false;
        // Clicking Ok ends the box's modal loop. Only then does MessageBox return and the loop go
        // on to check `seen`.
        CheckModalDialog<QMessageBox>(0, seen, [&c](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
            EXPECT_EQ(box->text(), QString::fromUtf8("请先获取歌曲地址"));
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            EXPECT_EQ(box->parentWidget(), nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        // The text is passed as Gbk, and the box must show the same characters as the UTF-8
        // literal the check expects.
        desktop.MessageBox(Gbk("请先获取歌曲地址"), static_cast<MessageIcon>(c.flag));
        EXPECT_TRUE(seen);
    }
}

TEST(QtDesktopTest, MessageBoxFromAWorkerBlocksOnlyTheWorker)
{
    QtDesktop desktop;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        desktop.MessageBox(Gbk("下载失败"), MessageIcon::Error);
        returned = true;
    });
    QMessageBox* box = nullptr;
    // qWaitFor pumps the GUI thread's events, which lets the box the worker asked for appear. The
    // assignment inside the predicate keeps the box that was found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = VisibleMessageBox()) != nullptr; }, 5000));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8("下载失败"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
    // The GUI thread goes on while the worker waits for the box.
    QTest::qWait(100);
    // 100 ms later the worker is still inside MessageBox: it stays blocked until the box is
    // answered.
    EXPECT_FALSE(returned.load());
    // The worker is joined only after the click lets it return; joining first would wait forever
    // for a box no one can press.
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
}

TEST(QtDesktopTest, ClipboardFromAnyThread)
{
    QtDesktop desktop;
    // The first call is made on the GUI thread. The second comes from a worker, and its text must
    // still reach the clipboard once the worker has finished.
    desktop.SetClipboardText(Gbk("http://a/歌.mp3"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://a/歌.mp3"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        desktop.SetClipboardText("http://b/2.mp3");
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://b/2.mp3"));
}

TEST(QtDesktopTest, PopupMenuOpensAtThePointAndTakesEitherButton)
{
    QtDesktop desktop;
    QWidget owner;
    auto* menu = new QMenu(&owner);
    QAction* entry = menu->addAction(QStringLiteral("entry"));
    desktop.RegisterMenu(ProgramMenu::Song, menu);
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
        // The timer runs inside PopupMenu's popup loop. It checks that the open popup is the
        // registered menu, records where it was placed, and then clicks the entry, which closes
        // the menu and lets PopupMenu return.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_EQ(popup, menu);
            shownAt = popup->pos();
            test::ClickMenuEntry(menu, entry, c.button);
        });
        desktop.PopupMenu(ProgramMenu::Song, c.at);
        EXPECT_EQ(shownAt, QPoint(c.at.x, c.at.y));
        EXPECT_EQ(picked, before + 1);
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST(QtDesktopTest, LoadWindowShowsAndRestores)
{
    QtDesktop desktop;
    // An unregistered window cannot be loaded. After registration, LoadWindow shows the window,
    // and on a minimized window it restores it.
    EXPECT_FALSE(desktop.LoadWindow(ProgramWindow::Preview));
    QWidget preview;
    desktop.RegisterWindow(ProgramWindow::Preview, &preview);
    EXPECT_TRUE(desktop.LoadWindow(ProgramWindow::Preview));
    EXPECT_TRUE(preview.isVisible());
    preview.showMinimized();
    ASSERT_TRUE(preview.isMinimized());
    EXPECT_TRUE(desktop.LoadWindow(ProgramWindow::Preview));
    EXPECT_FALSE(preview.isMinimized());
    EXPECT_TRUE(preview.isVisible());
}

TEST(QtDesktopTest, FolderBrowserGivesTheChosenFolderOrEmpty)
{
    QtDesktop desktop;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.path() + QString::fromUtf8("/下载");
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Qt's own dialog is needed here, because the check looks up its "fileNameEdit" child.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);

    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        bool seen = false;
        CheckModalDialog<QFileDialog>(50, seen, [&chosen, accept](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("请选择要保存的文件夹"));
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            // The edit field for typing a path; the user types the folder's full path.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            if (accept) {
                edit->setText(chosen);
                // QDialog's accept is called; being virtual, it still runs the file dialog's own
                // accept, which takes the typed path.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        const FilePath folder = desktop.BrowseForFolder(Gbk("请选择要保存的文件夹"));
        EXPECT_TRUE(seen);
        if (accept) {
            // Canonical paths are compared, so a temporary folder reached through a link, or
            // written another way, still matches.
            EXPECT_EQ(QDir(NameOf(folder)).canonicalPath(), QDir(chosen).canonicalPath());
        } else {
            // A rejected dialog yields an empty FilePath rather than the last folder shown.
            EXPECT_TRUE(folder.IsEmpty());
        }
    }
}

TEST(QtDesktopTest, ShowFileInFolderRefusesAnEmptyPath)
{
    QtDesktop desktop;
    EXPECT_FALSE(desktop.ShowFileInFolder(FilePath()));
}

} // namespace
} // namespace zevo
