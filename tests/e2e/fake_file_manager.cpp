// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_file_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>

namespace zevo::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

bool SessionBusReachesFake()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kService);
}

} // namespace

QStringList FileManagerObject::Shown()
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

void FileManagerObject::ShowItems(const QStringList& uris, const QString& /*startupId*/)
{
    std::lock_guard lock(m_mutex);
    m_shown += uris;
}

FakeFileManager::FakeFileManager()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "Open");
    m_thread.start();
    m_object = new FileManagerObject;
    m_object->moveToThread(&m_thread);

    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // GLib's shared session-bus connection (GStreamer's GIO modules open one) raises SIGTERM
    // in this process when its bus goes away: the daemon must outlive everything here. It
    // ends with the test process instead, which also covers a test killed on a time-out.
    // The process object is never destroyed (that would stop the daemon); a static keeps it
    // reachable, so it is no leak either.
    static QProcess* const daemon = new QProcess;
    daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (daemon->waitForStarted(5000) && daemon->waitForReadyRead(5000)) {
        const QByteArray address = daemon->readLine().trimmed();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        if (Register(QString::fromLatin1(address), QStringLiteral("zevo-e2e-private"))
            && SessionBusReachesFake())
            return;
    }
    // A platform plugin that opened the session bus first (xcb on a desktop session) keeps
    // the bus it opened: serve the fake there, if the name is free on it.
    if (!before.isEmpty()
        && Register(QString::fromLatin1(before), QStringLiteral("zevo-e2e-inherited"))
        && SessionBusReachesFake())
        return;
    m_error = QStringLiteral("the program's session bus does not reach the fake file manager");
}

bool FakeFileManager::Register(const QString& address, const QString& connectionName)
{
    QDBusConnection connection = QDBusConnection::connectToBus(address, connectionName);
    m_connections.append(connectionName);
    return connection.isConnected()
           && connection.registerObject(kPath, m_object, QDBusConnection::ExportAllSlots)
           && connection.registerService(kService);
}

FakeFileManager::~FakeFileManager()
{
    for (const QString& name : m_connections) {
        QDBusConnection connection(name);
        connection.unregisterService(kService);
        connection.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(name);
    }
    m_thread.quit();
    m_thread.wait();
    delete m_object;
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace zevo::test
