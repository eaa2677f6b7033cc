// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/qt_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include "gui/local_file_url.h"
#include "qt_jobs/gui_thread.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

// A file manager that does not answer within this time is given up, so the window never
// freezes for long.
constexpr int kFileManagerTimeoutMs = 2000;

// Interrupted is kept apart from Refused so that ShowFileInFolder opens no folder when the wait
// was cut short.
enum class FileManagerAnswer { Shown, Refused, Interrupted };

FileManagerAnswer AskFileManagerToShow(const QUrl& localFile)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no file manager to ask; counting it as refused sends the
    // caller on to opening the folder.
    if (!bus.isConnected())
        return FileManagerAnswer::Refused;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id: here one fully encoded file URL and an
    // empty id.
    call << QStringList{localFile.toString(QUrl::FullyEncoded)} << QString();
    // On the GUI thread the wait turns the event loop: the windows go on answering while
    // the file manager starts up or hangs.
    const QDBusMessage reply =
        bus.call(call, OnGuiThread() ? QDBus::BlockWithGui : QDBus::Block, kFileManagerTimeoutMs);
    switch (reply.type()) {
    case QDBusMessage::ReplyMessage:
        return FileManagerAnswer::Shown;
    case QDBusMessage::ErrorMessage:
        return FileManagerAnswer::Refused;
    default:
        // No answer at all: the wait was cut short, as when the program is quitting.
        return FileManagerAnswer::Interrupted;
    }
}

} // namespace

// Goes through ShowMessageBox, so a call from a worker waits until the box is closed.
void QtDesktop::MessageBox(const Text& text, MessageIcon icon)
{
    ShowMessageBox(text, icon);
}

void QtDesktop::SetClipboardText(const Text& text)
{
    const QString value = ToQString(text);
    // The text is turned into a QString on the caller's thread and captured by value, so the job
    // holds nothing of the caller's.
    RunOnGuiThread([value] {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(value);
    });
}

FilePath QtDesktop::BrowseForFolder(const Text& prompt)
{
    // Off the GUI thread the answer is an empty path, the same as a cancelled dialog; callers
    // cannot tell the two apart.
    if (!OnGuiThread())
        return {};
    const QString folder = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQString(prompt), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return {};
    // encodeName gives the chosen name back as the file system's bytes.
    return FilePath(QFile::encodeName(folder).toStdString());
}

ScreenPoint QtDesktop::MousePosition()
{
    const QPoint at = QCursor::pos();
    return ScreenPoint{at.x(), at.y()};
}

void QtDesktop::PopupMenu(ProgramMenu menu, ScreenPoint at)
{
    if (!OnGuiThread())
        return;
    const auto found = m_menus.find(menu);
    // The QPointer is null once the menu is destroyed; an unregistered or destroyed menu shows
    // nothing.
    if (found == m_menus.end() || !found->second)
        return;
    // exec runs a local event loop and returns only when the menu closes.
    found->second->exec(QPoint(at.x, at.y));
}

bool QtDesktop::LoadWindow(ProgramWindow window)
{
    if (!OnGuiThread())
        return false;
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || !found->second)
        return false;
    QWidget* widget = found->second;
    // A minimized window is restored first; show, raise and activate alone would leave it
    // minimized.
    if (widget->isMinimized())
        widget->showNormal();
    widget->show();
    widget->raise();
    widget->activateWindow();
    return true;
}

bool QtDesktop::ShowFileInFolder(const FilePath& path)
{
    if (path.IsEmpty())
        return false;
    // Only a refusal falls back to opening the parent folder; an interrupted wait returns false
    // with nothing opened.
    switch (AskFileManagerToShow(LocalFileUrl(path))) {
    case FileManagerAnswer::Shown:
        return true;
    case FileManagerAnswer::Interrupted:
        return false;
    case FileManagerAnswer::Refused:
        break;
    }
    const QUrl folder = LocalFileUrl(path.Parent());
    bool opened = false;
    // `opened` and `folder` are captured by reference, so the job must have run before this
    // function returns.
    RunOnGuiThread([&opened, &folder] { opened = QDesktopServices::openUrl(folder); });
    return opened;
}

void QtDesktop::RegisterMenu(ProgramMenu menu, QMenu* widget)
{
    // Registering the same menu again replaces the earlier widget.
    m_menus[menu] = widget;
}

void QtDesktop::RegisterWindow(ProgramWindow window, QWidget* widget)
{
    m_windows[window] = widget;
}

} // namespace zevo
