// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/song_list_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <bit>
#include <iterator>

#include "gui/song_list_columns.h"
#include "qt_jobs/gui_thread.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

// The shown columns among the store's columns `columns` (bit c for column c), as bits of
// the model's columns.
std::uint32_t ShownColumns(std::uint32_t columns)
{
    std::uint32_t shown = 0;
    for (int column = 0; column < kShownColumns; ++column)
        if (columns & (std::uint32_t{1} << StoreColumn(column)))
            shown |= std::uint32_t{1} << column;
    return shown;
}

} // namespace

SongListModel::SongListModel(SongListStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store),
      m_syncPending(std::make_shared<std::atomic<bool>>(false))
{
    for (SongListChanges::Changed& changed : m_store.TakeChanges(true).rows)
        m_rows.push_back(std::move(changed.row));
    // Only copies of the weak pointer and the flag travel to other threads; the pointer is
    // read on the GUI thread alone.
    QPointer<SongListModel> self(this);
    std::shared_ptr<std::atomic<bool>> pending = m_syncPending;
    m_store.SetObserver([self, pending] {
        if (pending->exchange(true))
            return;
        // Queued also on the GUI thread: the store calls this while it changes.
        QueueOnGuiThread([self] {
            if (self)
                self->SyncWithStore();
        });
    });
}

SongListModel::~SongListModel()
{
    m_store.SetObserver({});
}

int SongListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SongListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kShownColumns;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(m_rows[row].cells[static_cast<size_t>(StoreColumn(index.column()))]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case ProgressRole:
        return m_rows[row].progress.percent;
    case ProgressShownRole:
        return m_rows[row].progress.shown;
    case Qt::ToolTipRole:
        // The status of a failed download says no more than "下载失败"; its cause is here.
        if (StoreColumn(index.column()) == kColumnMp3OrStatus && !m_rows[row].statusNote.empty())
            return QString::fromUtf8(m_rows[row].statusNote);
        return {};
    default:
        return {};
    }
}

QVariant SongListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kShownColumns)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags SongListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void SongListModel::SyncWithStore()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Clear the flag first: a change after the take schedules another sync.
    m_syncPending->store(false);
    SongListChanges changes = m_store.TakeChanges();

    if (changes.reset) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(changes.rows.size());
        for (SongListChanges::Changed& changed : changes.rows)
            m_rows.push_back(std::move(changed.row));
        endResetModel();
        return;
    }

    // Same content: rows only grow, and cells of existing rows may change.
    const size_t oldCount = m_rows.size();
    const auto firstNew = std::find_if(changes.rows.begin(), changes.rows.end(),
                                       [oldCount](const SongListChanges::Changed& changed) {
                                           return static_cast<size_t>(changed.index) >= oldCount;
                                       });
    std::vector<SongListChanges::Changed> existing(std::make_move_iterator(changes.rows.begin()),
                                                   std::make_move_iterator(firstNew));
    if (static_cast<size_t>(changes.rowCount) > oldCount) {
        beginInsertRows(QModelIndex(), static_cast<int>(oldCount), changes.rowCount - 1);
        m_rows.resize(static_cast<size_t>(changes.rowCount));
        for (auto it = firstNew; it != changes.rows.end(); ++it)
            m_rows[static_cast<size_t>(it->index)] = std::move(it->row);
        endInsertRows();
    }
    for (SongListChanges::Changed& changed : existing)
        m_rows[static_cast<size_t>(changed.index)] = std::move(changed.row);
    SignalChanges(existing);
}

void SongListModel::SignalChanges(const std::vector<SongListChanges::Changed>& changed)
{
    auto firstColumn = [](std::uint32_t columns) { return std::countr_zero(columns); };
    auto lastColumn = [](std::uint32_t columns) { return 31 - std::countl_zero(columns); };
    size_t start = 0;
    while (start < changed.size()) {
        // A run: rows next to each other with the same changed columns shown. A change of
        // the columns the list does not show (the addresses of a resolution) needs none.
        const std::uint32_t columns = ShownColumns(changed[start].columns);
        size_t end = start + 1;
        while (end < changed.size() && changed[end].index == changed[end - 1].index + 1
               && ShownColumns(changed[end].columns) == columns)
            ++end;
        if (columns != 0)
            emit dataChanged(index(changed[start].index, firstColumn(columns)),
                             index(changed[end - 1].index, lastColumn(columns)));
        start = end;
    }
}

} // namespace zevo
