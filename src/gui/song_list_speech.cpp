// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/song_list_speech.h"

#include "gui/song_list_columns.h"
#include "gui/song_list_view.h"
#include "player/announcer.h"

namespace zevo {
namespace {

// Looks the status column up among the shown columns on every call, through ShownColumn.
int StatusColumn()
{
    return ShownColumn(kColumnMp3OrStatus);
}

} // namespace

// Parented to the view, so Qt destroys it with the view.
SongListSpeech::SongListSpeech(SongListView* view, Announcer* announcer)
    : QObject(view), m_view(view), m_announcer(announcer)
{
    QAbstractItemModel* model = view->model();
    // Rows already present are taken as heard, so only later changes of their status are spoken.
    TakeAllRows();
    connect(model, &QAbstractItemModel::modelReset, this, &SongListSpeech::TakeAllRows);
    // Inserted rows are recorded, not spoken, which keeps a new search's rows silent.
    connect(model, &QAbstractItemModel::rowsInserted, this, &SongListSpeech::TakeNewRows);
    connect(model, &QAbstractItemModel::dataChanged, this, &SongListSpeech::SpeakChanges);
}

QString SongListSpeech::SpokenStatus(const QString& status)
{
    // Any status containing "://" counts as an address.
    if (status.contains(QLatin1String("://")))
        return QStringLiteral("歌曲地址已获取");
    return status;
}

bool SongListSpeech::IsFinal(const QString& status)
{
    // Only the empty text and the three in-progress texts are not final; every other status counts
    // as an ended resolution or download.
    return !status.isEmpty() && status != QStringLiteral("歌曲获取中...")
           && status != QStringLiteral("歌曲下载中...") && status != QStringLiteral("点击召唤地址");
}

QString SongListSpeech::Status(int row) const
{
    return m_view->model()->index(row, StatusColumn()).data().toString();
}

void SongListSpeech::TakeAllRows()
{
    m_statuses.clear();
    TakeNewRows();
}

void SongListSpeech::TakeNewRows()
{
    const int rows = m_view->model()->rowCount();
    // Appends from the count already held: with 3 statuses and 5 rows, rows 3 and 4 are read.
    for (int row = static_cast<int>(m_statuses.size()); row < rows; ++row)
        m_statuses.push_back(Status(row));
}

void SongListSpeech::SpeakChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const int column = StatusColumn();
    // Changes that do not span the status column are ignored.
    if (column < topLeft.column() || column > bottomRight.column())
        return;
    const int current = m_view->CurrentRow();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (row < 0 || static_cast<size_t>(row) >= m_statuses.size())
            continue;
        const QString status = Status(row);
        // Unchanged text, as when only the progress changed, is not spoken.
        if (status == m_statuses[static_cast<size_t>(row)])
            continue;
        m_statuses[static_cast<size_t>(row)] = status;
        // On the current row every new status is spoken; elsewhere only a final one, prefixed with
        // the song's name.
        if (row == current) {
            m_view->SignalCell(QAccessible::NameChanged, m_view->model()->index(row, column));
            m_announcer->Say(SpokenStatus(status));
        } else if (IsFinal(status)) {
            const QString name =
                m_view->model()->index(row, ShownColumn(kColumnName)).data().toString();
            m_announcer->Say(name + QLatin1Char(' ') + SpokenStatus(status));
        }
    }
}

} // namespace zevo
