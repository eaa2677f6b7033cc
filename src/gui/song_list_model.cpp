#include "gui/song_list_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

#include "qt_text/qt_text.h"
#include "gui/song_list_columns.h"

namespace zevo {

SongListModel::SongListModel(SongListStore& store, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_syncPending(std::make_shared<std::atomic<bool>>(false))
{
    m_rows = m_store.Snapshot(&m_generation, &m_progress);
    // Only copies of the weak pointer and the flag travel to other threads; the pointer is
    // read on the GUI thread alone.
    QPointer<SongListModel> self(this);
    std::shared_ptr<std::atomic<bool>> pending = m_syncPending;
    m_store.SetObserver([self, pending] {
        if (pending->exchange(true))
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self] {
                if (self)
                    self->SyncWithStore();
            },
            Qt::QueuedConnection);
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
    return parent.isValid() ? 0 : kSongColumns;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(m_rows[row][static_cast<size_t>(index.column())]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case ProgressRole:
        return row < m_progress.size() ? m_progress[row] : 0;
    default:
        return {};
    }
}

QVariant SongListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kSongColumns)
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
    // Clear the flag first: a change after the snapshot schedules another sync.
    m_syncPending->store(false);
    std::uint64_t generation = 0;
    std::vector<int> progress;
    std::vector<SongListStore::Row> rows = m_store.Snapshot(&generation, &progress);

    if (generation != m_generation || rows.size() < m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        m_progress = std::move(progress);
        m_generation = generation;
        endResetModel();
        return;
    }

    // Same content generation: rows only grow, and cells of existing rows may change.
    const size_t oldCount = m_rows.size();
    size_t firstChanged = oldCount;
    size_t lastChanged = 0;
    for (size_t i = 0; i < oldCount; ++i) {
        if (rows[i] != m_rows[i] || progress[i] != m_progress[i]) {
            firstChanged = std::min(firstChanged, i);
            lastChanged = i;
        }
    }
    if (rows.size() > oldCount) {
        beginInsertRows(QModelIndex(), static_cast<int>(oldCount), static_cast<int>(rows.size()) - 1);
        m_rows = std::move(rows);
        m_progress = std::move(progress);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
        m_progress = std::move(progress);
    }
    if (firstChanged < oldCount) {
        emit dataChanged(index(static_cast<int>(firstChanged), 0),
                         index(static_cast<int>(lastChanged), kSongColumns - 1));
    }
}

} // namespace zevo
