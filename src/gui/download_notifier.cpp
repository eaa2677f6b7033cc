// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/download_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "core/settings_switch.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "gui/local_file_url.h"
#include "gui/program_icon.h"
#include "qt_text/qt_text.h"

namespace zevo {

DownloadNotifier::DownloadNotifier(std::function<bool()> windowActive, QString appIcon,
                                   std::chrono::milliseconds gather, QObject* parent)
    : QObject(parent), m_windowActive(std::move(windowActive)), m_appIcon(std::move(appIcon))
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(gather);
    connect(&m_gather, &QTimer::timeout, this, &DownloadNotifier::Send);
}

void DownloadNotifier::DownloadEnded(const SongDownloadResult& result)
{
    const Text& outcome = DownloadStatus(result);
    if (outcome.empty() || m_windowActive())
        return;
    // "singer - name", as the song's file is named; the name alone for a song without a singer.
    const QString name = ToQString(result.songName);
    const QString singer = ToQString(result.singer);
    m_ended.push_back(
        {singer.isEmpty() ? name : singer + QStringLiteral(" - ") + name, ToQString(outcome)});
    if (!m_gather.isActive())
        m_gather.start();
}

void DownloadNotifier::Send()
{
    if (m_ended.empty())
        return;
    // One outcome for all: it is the summary. Mixed: each song says its own.
    bool oneOutcome = true;
    for (const Ended& ended : m_ended)
        oneOutcome = oneOutcome && ended.outcome == m_ended.front().outcome;
    QStringList lines;
    for (const Ended& ended : m_ended)
        lines << (oneOutcome ? ended.song : ended.song + QStringLiteral("：") + ended.outcome);
    const QString summary = oneOutcome ? m_ended.front().outcome : QStringLiteral("芷檀音乐");
    // A batch with a failure in it is a failed transfer: that is what the user must not miss.
    const QString failed = ToQString(StatusDownloadFailed());
    bool anyFailed = false;
    for (const Ended& ended : m_ended)
        anyFailed = anyFailed || ended.outcome == failed;
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("zevo")},
        {QStringLiteral("category"),
         anyFailed ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete")},
    };
    m_ended.clear();

    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("zevo") << 0u << m_appIcon << summary
           << lines.join(QLatin1Char('\n')).toHtmlEscaped() << QStringList() << hints << -1;
    // Sent without waiting for an answer: without a notification service the bus answers
    // with an error nobody waits for.
    QDBusConnection::sessionBus().send(notify);
}

QString NotificationIcon(const FilePath& programDirectory)
{
    const FilePath icon = ProgramIconFile(programDirectory);
    if (icon.IsEmpty())
        return QLatin1String(kProgramIconName);
    return LocalFileUrl(icon).toString(QUrl::FullyEncoded);
}

bool LoadDownloadNotifications(const IniFile& settings)
{
    return ReadSettingsSwitch(settings, "notify", "downloads");
}

} // namespace zevo
