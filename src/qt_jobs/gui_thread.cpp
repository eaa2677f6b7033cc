// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "qt_jobs/gui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace zevo {

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// Runs `work` at once on the GUI thread, else hands it over to `receiver` (the application
// object when none) with `connection`.
void InvokeOnGuiThread(QObject* receiver, std::function<void()> work, Qt::ConnectionType connection)
{
    if (OnGuiThread()) {
        work();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(receiver ? receiver : app, std::move(work), connection);
}

} // namespace

void PostToGuiThread(std::function<void()> work)
{
    InvokeOnGuiThread(nullptr, std::move(work), Qt::QueuedConnection);
}

void PostToGuiThread(QObject* receiver, std::function<void()> work)
{
    InvokeOnGuiThread(receiver, std::move(work), Qt::QueuedConnection);
}

void QueueOnGuiThread(std::function<void()> work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void RunOnGuiThread(const std::function<void()>& work)
{
    InvokeOnGuiThread(nullptr, work, Qt::BlockingQueuedConnection);
}

} // namespace zevo
