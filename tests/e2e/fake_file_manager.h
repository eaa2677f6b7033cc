// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A file manager on a private session bus: a dbus-daemon of the test's own, made the
// session bus of the process, with org.freedesktop.FileManager1 answering ShowItems on a
// thread of its own (the program's call blocks the GUI thread). Requests for folders that
// would go to the desktop are recorded instead, so nothing outside the test ever opens.
// The daemon outlives this object and ends with the test process.

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <mutex>

namespace zevo::test {

class FileManagerObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // The uris of every ShowItems call, in order.
    QStringList Shown();

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);

private:
    std::mutex m_mutex;
    QStringList m_shown;
};

class DesktopUrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

class FakeFileManager {
public:
    // Must come before anything in the process opens the session bus.
    FakeFileManager();
    ~FakeFileManager();
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    // Empty when the program's session bus reaches the fake; otherwise why not.
    const QString& Error() const { return m_error; }
    QStringList Shown() { return m_object ? m_object->Shown() : QStringList(); }
    // Folders the program handed to the desktop instead of the file manager.
    const QList<QUrl>& OpenedFolders() const { return m_recorder.opened; }

private:
    bool Register(const QString& address, const QString& connectionName);

    QThread m_thread;
    FileManagerObject* m_object = nullptr;
    QStringList m_connections;
    DesktopUrlRecorder m_recorder;
    QString m_error;
};

} // namespace zevo::test
