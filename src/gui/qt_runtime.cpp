/*
 * QtRuntime carries the program's runtime services over Qt and POSIX: it starts detached worker
 * threads at a lowered priority and keeps a live count of them, passes HTTP, file and INI calls on
 * with each Text name turned into a file system name, finds the program, config, download and
 * desktop folders, and shows folder dialogs, menus, windows, the clipboard and a file's folder.
 * The constructor installs ProcessEvents as the event pump and the destructor removes it, so the
 * pump exists only while the runtime does. PopupMenu and LoadWindow show only what RegisterMenu
 * and RegisterWindow have stored.
 */
#include "gui/qt_runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "gui/gui_thread.h"
#include "qt_text/qt_text.h"
#include "web/event_pump.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo {
namespace {

// Workers yield the processor to the GUI thread: with many resolutions and downloads under
// way, a worker at the GUI thread's own priority can keep it waiting for tens of
// milliseconds. Network and disk waits are not slowed by this.
constexpr int kWorkerNiceness = 10;

// A higher niceness means a lower priority. The value is only ever raised: a thread at 0 goes to
// 10, one at 15 stays at 15.
void LowerCurrentThreadPriority()
{
    // On Linux the niceness belongs to the thread named by its id, not to the process.
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (current < kWorkerNiceness)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNiceness);
}

// A file manager that does not answer within this time is given up, so the window never
// freezes for long.
constexpr int kFileManagerTimeoutMs = 2000;

// The file system name's bytes are read as UTF-8.
QString FileSystemQString(const Text& name)
{
    return QString::fromUtf8(FileSystemName(name).c_str());
}

// True only for a method return; no bus, an error or no answer all give false, and the caller then
// opens the folder instead.
bool AskFileManagerToShow(const QString& localFile)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(localFile).toString(QUrl::FullyEncoded)} << QString();
    // QDBus::Block waits without running the event loop, so on the GUI thread the windows stop
    // answering for up to 2000 ms.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

// The count starts at 0 and is shared, so it can outlive this object.
QtRuntime::QtRuntime()
    : m_liveWorkers(std::make_shared<std::atomic<int>>(0))
{
    SetEventPump([this] { ProcessEvents(); });
}

QtRuntime::~QtRuntime()
{
    SetEventPump({});
}

void QtRuntime::MessageBox(const Text& text, int iconFlag)
{
    ShowMessageBox(text, iconFlag);
}

void QtRuntime::StartThread(std::function<void()> routine)
{
    // The count lives apart from the runtime: detached workers may outlast it.
    std::shared_ptr<std::atomic<int>> live = m_liveWorkers;
    // The count rises before the thread exists, so LiveWorkers includes the worker from the moment
    // StartThread returns.
    live->fetch_add(1);
    // `live` is captured by value, keeping the counter alive for detached workers after the
    // runtime is gone.
    std::thread([live, routine = std::move(routine)] {
        // Leave's destructor lowers the count when the thread's lambda ends, whichever way the
        // routine finishes.
        struct Leave {
            std::shared_ptr<std::atomic<int>> live;
            ~Leave() { live->fetch_sub(1); }
        } leave{live};
        LowerCurrentThreadPriority();
        // An empty routine is still counted in and out, and does nothing.
        if (routine)
            routine();
    }).detach();
}

int QtRuntime::LiveWorkers() const
{
    // Only a snapshot; workers may start or end right after it is read.
    return m_liveWorkers->load();
}

Bytes QtRuntime::HttpReadFile(const Text& address)
{
    return zevo::HttpReadFile(address);
}

DownloadOutcome QtRuntime::DownloadToFile(const Text& address, const Text& fileName,
                                          const DownloadProgress& progress)
{
    // Only the file name is turned into a file system name; the address goes on as Text.
    return DownloadFile(address, FileSystemName(fileName), progress);
}

bool QtRuntime::FileExists(const Text& name)
{
    return PathExistsOnDisk(FileSystemName(name));
}

bool QtRuntime::WriteFile(const Text& name, const Bytes& bytes)
{
    return WriteWholeFile(FileSystemName(name), bytes);
}

bool QtRuntime::RenameFile(const Text& oldName, const Text& newName)
{
    // Both names are converted the same way before the rename.
    return RenameNoReplace(FileSystemName(oldName), FileSystemName(newName));
}

void QtRuntime::SetClipboardText(const Text& text)
{
    const QString value = ToQString(text);
    RunOnGuiThread([value] {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(value);
    });
}

Text QtRuntime::IniRead(const Text& file, const Text& section, const Text& key,
                        const Text& defaultValue)
{
    return ReadIniValue(FileSystemName(file), section, key, defaultValue);
}

bool QtRuntime::IniWrite(const Text& file, const Text& section, const Text& key,
                         const Text& value)
{
    return WriteIniValue(FileSystemName(file), section, key, value);
}

Text QtRuntime::ProgramDirectory()
{
    // Trailing slashes go: "/opt/zevo/" gives "/opt/zevo", and "/" gives an empty name.
    QString dir = QCoreApplication::applicationDirPath();
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return TextFromFileSystemName(dir.toStdString());
}

bool QtRuntime::ProgramDirectoryWritable()
{
    // A program under /usr is an installed one, even for root, who may write anywhere.
    const QString dir = QCoreApplication::applicationDirPath();
    // "/usr/bin" counts as installed, but "/usr" itself does not, since it lacks the trailing
    // slash of the prefix.
    return QFileInfo(dir).isWritable() && !dir.startsWith(QLatin1String("/usr/"));
}

Text QtRuntime::ConfigDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return TextFromFileSystemName(dir.toStdString());
}

Text QtRuntime::UserDownloadFolder()
{
    // The music folder wins over the download folder; a location counts only when it is non-empty
    // and is a directory. When neither qualifies, the home directory is used.
    for (const auto location : {QStandardPaths::MusicLocation, QStandardPaths::DownloadLocation}) {
        QString dir = QStandardPaths::writableLocation(location);
        while (dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            return TextFromFileSystemName(dir.toStdString());
    }
    return TextFromFileSystemName(QDir::homePath().toStdString());
}

Text QtRuntime::DesktopDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty())
        return {};
    // This folder alone is given with a trailing slash; without a desktop location the answer is
    // empty.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return TextFromFileSystemName(dir.toStdString());
}

Text QtRuntime::BrowseForFolder(const Text& prompt)
{
    if (!OnGuiThread())
        return {};
    const QString folder = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQString(prompt), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return {};
    // toStdString yields UTF-8, which is then read as a file system name.
    return TextFromFileSystemName(folder.toStdString());
}

ScreenPoint QtRuntime::MousePosition()
{
    const QPoint at = QCursor::pos();
    return ScreenPoint{at.x(), at.y()};
}

void QtRuntime::PopupMenu(ProgramMenu menu, ScreenPoint at)
{
    if (!OnGuiThread())
        return;
    const auto found = m_menus.find(menu);
    if (found == m_menus.end() || !found->second)
        return;
    found->second->exec(QPoint(at.x, at.y));
}

bool QtRuntime::LoadWindow(ProgramWindow window)
{
    if (!OnGuiThread())
        return false;
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || !found->second)
        return false;
    QWidget* widget = found->second;
    if (widget->isMinimized())
        widget->showNormal();
    widget->show();
    widget->raise();
    widget->activateWindow();
    return true;
}

void QtRuntime::ProcessEvents()
{
    // Only the GUI thread has window events; workers have nothing to pump.
    if (OnGuiThread())
        QCoreApplication::processEvents();
}

bool QtRuntime::ShowFileInFolder(const Text& path)
{
    // A name that converts to empty gives false, with nothing asked or opened.
    const QString file = FileSystemQString(path);
    if (file.isEmpty())
        return false;
    if (AskFileManagerToShow(file))
        return true;
    // The file's absolute folder; a relative name is resolved against the current directory.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file).absolutePath());
    bool opened = false;
    // Both are captured by reference, so the job must have run before this function returns.
    RunOnGuiThread([&opened, &folder] { opened = QDesktopServices::openUrl(folder); });
    return opened;
}

void QtRuntime::RegisterMenu(ProgramMenu menu, QMenu* widget)
{
    // Registering the same menu again replaces the earlier widget; a destroyed one reads as null.
    m_menus[menu] = widget;
}

void QtRuntime::RegisterWindow(ProgramWindow window, QWidget* widget)
{
    m_windows[window] = widget;
}

} // namespace zevo
