#include "gui/download_notifier.h"

#include <filesystem>
#include <system_error>

#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "core/settings_switch.h"
#include "core/song_list.h"
#include "files/song_file_names.h"
#include "gui/local_file_url.h"
#include "gui/song_list_columns.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

bool IsDownloadOutcome(const QString& status)
{
    static const QString outcomes[] = {ToQString(StatusDownloaded()), ToQString(StatusRenameByHand()),
                                       ToQString(StatusDownloadFailed())};
    for (const QString& outcome : outcomes)
        if (status == outcome)
            return true;
    return false;
}

} // namespace

DownloadNotifier::DownloadNotifier(QAbstractItemModel& model, std::function<bool()> windowActive,
                                   QString appIcon, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_windowActive(std::move(windowActive))
    , m_appIcon(std::move(appIcon))
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, &DownloadNotifier::Send);
    // A new list (a search) ends nothing; rows coming in or cells changing may.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_statuses.clear();
        TakeStatuses(0, m_model.rowCount() - 1, false);
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { TakeStatuses(first, last, false); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                const int status = ShownColumn(kColumnMp3OrStatus);
                if (from.column() <= status && to.column() >= status)
                    TakeStatuses(from.row(), to.row(), true);
            });
    TakeStatuses(0, m_model.rowCount() - 1, false);
}

void DownloadNotifier::TakeStatuses(int firstRow, int lastRow, bool announce)
{
    if (lastRow >= static_cast<int>(m_statuses.size()))
        m_statuses.resize(static_cast<size_t>(lastRow) + 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        QString status = m_model.index(row, ShownColumn(kColumnMp3OrStatus)).data().toString();
        QString& seen = m_statuses[static_cast<size_t>(row)];
        // A row reaches an outcome from anything else (an address, the progress of its
        // download): the download ended.
        if (announce && IsDownloadOutcome(status) && !IsDownloadOutcome(seen))
            DownloadEnded(SongOfRow(row), status);
        seen = std::move(status);
    }
}

// "singer - name", as the song's file is named; the name alone for a row without a singer.
QString DownloadNotifier::SongOfRow(int row) const
{
    const QString name = m_model.index(row, ShownColumn(kColumnName)).data().toString();
    const QString singer = m_model.index(row, ShownColumn(kColumnSinger)).data().toString();
    return singer.isEmpty() ? name : singer + QStringLiteral(" - ") + name;
}

void DownloadNotifier::DownloadEnded(const QString& song, const QString& outcome)
{
    if (m_windowActive())
        return;
    m_ended.push_back({song, outcome});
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
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("zevo") << 0u << m_appIcon << summary
           << lines.join(QLatin1Char('\n')).toHtmlEscaped() << QStringList() << hints << -1;
    // Sent without waiting for an answer: without a notification service the bus answers
    // with an error nobody waits for.
    QDBusConnection::sessionBus().send(notify);
}

QString NotificationIcon(const FilePath& programDirectory)
{
    if (programDirectory.IsEmpty())
        return QStringLiteral("zevo");
    const FilePath icon = programDirectory.Join("zevo.png");
    std::error_code error;
    if (!std::filesystem::is_regular_file(icon.Native(), error))
        return QStringLiteral("zevo");
    return LocalFileUrl(icon).toString(QUrl::FullyEncoded);
}

bool LoadDownloadNotifications(const IniFile& settings)
{
    return ReadSettingsSwitch(settings, "notify", "downloads");
}

} // namespace zevo
