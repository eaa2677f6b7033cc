// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDesktopServices>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "core/file_services.h"
#include "gui/qt_desktop.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// A file manager on a private session bus, answering on a thread of its own so that the
// desktop's blocking call on the GUI thread can be served.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::atomic<bool> fail{false};
    // How long each answer takes.
    std::atomic<int> delayMs{0};

    QStringList Shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        QThread::msleep(static_cast<unsigned long>(delayMs.load()));
        if (fail) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
            return;
        }
        std::lock_guard lock(m_mutex);
        m_shown += uris;
        m_shown += QStringLiteral("startup:") + startupId;
    }

private:
    std::mutex m_mutex;
    QStringList m_shown;
};

// Records the folders handed to the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

TEST(ShowFileInFolderTest, AsksTheFileManagerOrOpensTheFolder)
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000))
        GTEST_SKIP() << "no dbus-daemon on this machine";
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // The desktop reaches the file manager over the session bus, which Qt finds here.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

    QThread serviceThread;
    serviceThread.start();
    auto* manager = new FakeFileManager;
    manager->moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromLatin1(address),
                                                            QStringLiteral("zevo-file-manager"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // A platform that opened the session bus before this test keeps its own bus.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"))) {
        QDBusConnection::disconnectFromBus(QStringLiteral("zevo-file-manager"));
        serviceThread.quit();
        serviceThread.wait();
        delete manager;
        daemon.kill();
        daemon.waitForFinished(5000);
        GTEST_SKIP() << "the session bus was opened before the private one could be set";
    }

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");

    QtDesktop desktop;
    const FilePath file("/tmp/音乐/歌手 - 歌曲.mp3");
    const QString localFile = QString::fromStdString(file.Native());

    // The file manager answers: the file is shown selected, nothing else is opened.
    EXPECT_TRUE(desktop.ShowFileInFolder(file));
    EXPECT_EQ(manager->Shown(),
              (QStringList{QUrl::fromLocalFile(localFile).toString(QUrl::FullyEncoded),
                           QStringLiteral("startup:")}));
    EXPECT_TRUE(recorder.opened.isEmpty());

    // Names GBK cannot hold, and bytes that are no UTF-8, reach the file manager as they are.
    EXPECT_TRUE(desktop.ShowFileInFolder(FilePath("/tmp/J\xC3\xB6rg/\xFF\xFE.mp3")));
    EXPECT_EQ(manager->Shown().mid(2),
              (QStringList{QStringLiteral("file:///tmp/J%C3%B6rg/%FF%FE.mp3"),
                           QStringLiteral("startup:")}));
    EXPECT_TRUE(recorder.opened.isEmpty());

    // A file manager slow to answer: the GUI thread's loop goes on turning meanwhile.
    manager->delayMs = 1200;
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
    ticker.start(50);
    EXPECT_TRUE(desktop.ShowFileInFolder(file));
    ticker.stop();
    EXPECT_GE(ticks, 5) << "the window stood still while the file manager was asked";
    EXPECT_EQ(manager->Shown().size(), 6);
    EXPECT_TRUE(recorder.opened.isEmpty());
    manager->delayMs = 0;

    // The file manager refuses: the containing folder is opened instead.
    manager->fail = true;
    EXPECT_TRUE(desktop.ShowFileInFolder(file));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(),
              QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromUtf8("音乐")));

    // No file manager on the bus: the folder again.
    ASSERT_TRUE(service.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    EXPECT_TRUE(desktop.ShowFileInFolder(file));
    EXPECT_EQ(recorder.opened.size(), 2);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("zevo-file-manager"));
    serviceThread.quit();
    serviceThread.wait();
    delete manager;
    daemon.kill();
    daemon.waitForFinished(5000);
}

} // namespace
} // namespace zevo

#include "show_file_test.moc"
