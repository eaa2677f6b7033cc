// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QMessageBox>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gui/qt_desktop.h"
#include "os/job_threads.h"
#include "qt_jobs/gui_thread.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString Caption()
{
    return QString::fromUtf8("信息：");
}

// No owner window: the box is a top-level window of its own.
QMessageBox* CreateBox(const Text& text, MessageIcon icon)
{
    auto* box = new QMessageBox(BoxIcon(icon), Caption(), ToQString(text), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("zevoMessageBox"));
    return box;
}

// What a worker waits on while its box is open on the GUI thread.
struct BoxWait {
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;

    void Finish()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        closed.notify_all();
    }
};

} // namespace

void ShowMessageBox(const Text& text, MessageIcon icon)
{
    if (!QCoreApplication::instance())
        return;
    if (OnGuiThread()) {
        std::unique_ptr<QMessageBox> box(CreateBox(text, icon));
        box->exec();
        return;
    }

    // A worker's box must not block MainWindow: it is shown non-modal, and only the worker
    // waits for it.
    auto wait = std::make_shared<BoxWait>();
    PostToGuiThread([text, icon, wait] {
        QMessageBox* box = CreateBox(text, icon);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QObject::destroyed, box, [wait] { wait->Finish(); });
        QObject::connect(box, &QDialog::finished, box, [wait] { wait->Finish(); });
        box->show();
    });
    std::unique_lock lock(wait->mutex);
    // Give up once the job is cancelled or the application is going away, so no worker
    // hangs on a box that will never be shown or closed.
    while (!wait->done) {
        if (wait->closed.wait_for(lock, std::chrono::milliseconds(200), [&] { return wait->done; }))
            break;
        if (CurrentJobCancelled() || QCoreApplication::closingDown()
            || !QCoreApplication::instance())
            break;
    }
}

bool AskYesNo(const Text& text, QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, Caption(), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("zevoQuestion"));
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::WindowModal);
    return box.exec() == QMessageBox::Yes;
}

} // namespace zevo
