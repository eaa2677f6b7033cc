// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// org.freedesktop.Notifications as a desktop runs it, on a connection of its own to the
// session bus the tests run in, recording what it is asked to show.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

namespace zevo::test {

struct Notification {
    std::string appName;
    std::string appIcon;
    std::string summary;
    std::string body;
    QVariantMap hints;
};

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static QString Name() { return QStringLiteral("org.freedesktop.Notifications"); }

    ~FakeNotificationService() override { Stop(); }

    // Takes the service's name on the bus; false when that failed.
    bool Start()
    {
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
        return m_bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportAllSlots)
               && m_bus->registerService(Name());
    }

    void Stop()
    {
        if (!m_bus)
            return;
        m_bus->unregisterService(Name());
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    std::vector<Notification> shown;

public slots:
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        shown.push_back({appName.toStdString(), appIcon.toStdString(), summary.toStdString(),
                         body.toStdString(), hints});
        return static_cast<uint>(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace zevo::test
