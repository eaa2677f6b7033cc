// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/gui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace zevo {

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// Runs `work` at once on the GUI thread, else hands it over with `connection`.
void InvokeOnGuiThread(std::function<void()> work, Qt::ConnectionType connection)
{
    if (OnGuiThread()) {
        work();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), connection);
}

} // namespace

void PostToGuiThread(std::function<void()> work)
{
    InvokeOnGuiThread(std::move(work), Qt::QueuedConnection);
}

void RunOnGuiThread(const std::function<void()>& work)
{
    InvokeOnGuiThread(work, Qt::BlockingQueuedConnection);
}

} // namespace zevo
