// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/song_list_store.h"

#include <algorithm>

namespace zevo {
namespace {

// Columns run from 0 to kSongColumns - 1; CellOf and WriteCell drop any index outside that range
// instead of reading or writing past the cell array.
bool ValidColumn(int column)
{
    return column >= 0 && column < kSongColumns;
}

// One bit per column for Entry::changed, so column 2 is the value 4; callers check the column
// first, since a shift by kSongColumns or more names no column.
std::uint32_t ColumnBit(int column)
{
    return std::uint32_t{1} << column;
}

template <typename Entry> Text CellOf(const Entry* entry, int column)
{
    // An empty Text stands for both a missing row and a bad column, so a reader cannot tell either
    // from an empty cell.
    if (!entry || !ValidColumn(column))
        return {};
    return entry->row.cells[static_cast<size_t>(column)];
}

// Every column bit set: were there 3 columns, (1 << 3) - 1 = 7. TakeChanges sends each newly
// appended row with this mask.
constexpr std::uint32_t kAllColumns = (std::uint32_t{1} << kSongColumns) - 1;

} // namespace

SongListStore::Entry* SongListStore::Find(const RowRef& ref)
{
    // A reference taken before the last ClearRows carries an older generation and names nothing,
    // even when a row of that index exists again.
    if (ref.generation != m_generation || ref.row < 0 || ref.row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(ref.row)];
}

const SongListStore::Entry* SongListStore::Find(const RowRef& ref) const
{
    // Reuses the mutable overload but hands the entry out only as const.
    return const_cast<SongListStore*>(this)->Find(ref);
}

template <typename Change>
void SongListStore::Update(const RowRef& ref, std::uint32_t columns, Change change)
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        Entry* entry = Find(ref);
        if (!entry)
            return;
        change(entry->row);
        // A zero mask (as SetStoredFile passes) changes the row but neither queues it nor calls
        // the observer.
        if (columns == 0)
            return;
        // Rows the reader does not have yet reach it whole anyway.
        if (static_cast<size_t>(ref.row) < m_takenCount && entry->changed == 0)
            m_changedRows.push_back(ref.row);
        // Only a row's first mark since the last TakeChanges queues its index, so m_changedRows
        // holds each index at most once; later changes only add bits.
        entry->changed |= columns;
        // Copied inside the lock so a concurrent SetObserver cannot swap it mid-change; it is
        // called after the lock is released, so it may call back into the store.
        observer = m_observer;
    }
    Notify(observer);
}

void SongListStore::ClearRows()
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        m_rows.clear();
        m_changedRows.clear();
        m_takenCount = 0;
        // The next TakeChanges then reports a reset, whatever its caller asks.
        m_resetPending = true;
        // Bumping the generation makes every RowRef handed out before the clear name nothing in
        // Find.
        ++m_generation;
        observer = m_observer;
    }
    Notify(observer);
}

int SongListStore::AppendRow(SongRow row)
{
    int index = 0;
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        // The new row's index is the size before the push: the fourth row appended after a clear
        // gets 3.
        index = static_cast<int>(m_rows.size());
        // A row the reader does not have yet reaches it whole: nothing to mark.
        m_rows.push_back(Entry{std::move(row), 0});
        observer = m_observer;
    }
    Notify(observer);
    return index;
}

Text SongListStore::GetCell(int row, int column) const
{
    std::lock_guard lock(m_mutex);
    // The index is read against the current generation, so it names whatever row has that index
    // now.
    return CellOf(Find(RowRef{row, m_generation}), column);
}

void SongListStore::SetCell(int row, int column, const Text& text)
{
    // An index names a row of the current content; a clear in between drops the write, as
    // if it had come before the clear.
    WriteCell(RowRef{row, Generation()}, column, text);
}

int SongListStore::SelectedRow() const
{
    return m_selected.load();
}

RowRef SongListStore::SelectedRowRef() const
{
    std::lock_guard lock(m_mutex);
    // Index and generation are read under one lock, so no ClearRows falls between them; a
    // selection past the rows still makes a reference, and Find then returns nullptr for it.
    return RowRef{m_selected.load(), m_generation};
}

Text SongListStore::GetCell(const RowRef& ref, int column) const
{
    std::lock_guard lock(m_mutex);
    return CellOf(Find(ref), column);
}

void SongListStore::SetCell(const RowRef& ref, int column, const Text& text)
{
    WriteCell(ref, column, text);
}

void SongListStore::WriteCell(const RowRef& ref, int column, const Text& text)
{
    // A bad column is dropped before Update, so no bit is marked and the observer is not called.
    if (!ValidColumn(column))
        return;
    Update(ref, ColumnBit(column), [column, &text](SongRow& row) {
        row.cells[static_cast<size_t>(column)] = text;
        // Whoever writes the status ends the bar drawn over it, and the note beside it.
        if (column == kColumnMp3OrStatus) {
            row.progress.shown = false;
            row.statusNote.clear();
        }
    });
}

void SongListStore::SetStatusWithProgress(const RowRef& ref, const Text& status)
{
    Update(ref, ColumnBit(kColumnMp3OrStatus), [&status](SongRow& row) {
        row.cells[kColumnMp3OrStatus] = status;
        // Unlike WriteCell this keeps the bar shown, while still dropping the note.
        row.progress.shown = true;
        row.statusNote.clear();
    });
}

void SongListStore::SetProgress(const RowRef& ref, int percent)
{
    // Progress counts as a change of the status column, where the bar is drawn; the percent is
    // stored as given, without clamping.
    Update(ref, ColumnBit(kColumnMp3OrStatus),
           [percent](SongRow& row) { row.progress.percent = percent; });
}

int SongListStore::GetProgress(int row) const
{
    std::lock_guard lock(m_mutex);
    const Entry* entry = Find(RowRef{row, m_generation});
    // A row that is not there reads as 0, the same as a row at zero percent.
    return entry ? entry->row.progress.percent : 0;
}

void SongListStore::SetStoredFile(const RowRef& ref, const FilePath& path)
{
    // Nothing on screen shows it, so the observer is not called.
    Update(ref, 0, [&path](SongRow& row) { row.storedFile = path; });
}

FilePath SongListStore::GetStoredFile(int row) const
{
    std::lock_guard lock(m_mutex);
    const Entry* entry = Find(RowRef{row, m_generation});
    return entry ? entry->row.storedFile : FilePath();
}

void SongListStore::SetStatusNote(const RowRef& ref, const std::string& note)
{
    Update(ref, ColumnBit(kColumnMp3OrStatus), [&note](SongRow& row) { row.statusNote = note; });
}

std::string SongListStore::GetStatusNote(int row) const
{
    std::lock_guard lock(m_mutex);
    const Entry* entry = Find(RowRef{row, m_generation});
    return entry ? entry->row.statusNote : std::string();
}

void SongListStore::SetSelectedRow(int row)
{
    // Every negative index becomes kNoRow.
    m_selected.store(row < 0 ? kNoRow : row);
}

int SongListStore::RowCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_rows.size());
}

std::uint64_t SongListStore::Generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

std::vector<SongListStore::Row> SongListStore::Snapshot(std::uint64_t* generation,
                                                        std::vector<int>* progress) const
{
    std::lock_guard lock(m_mutex);
    if (generation)
        *generation = m_generation;
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    if (progress)
        progress->clear();
    // progress[i] belongs to rows[i]; both come from the same locked pass.
    for (const Entry& entry : m_rows) {
        rows.push_back(entry.row.cells);
        if (progress)
            progress->push_back(entry.row.progress.percent);
    }
    return rows;
}

std::vector<SongRow> SongListStore::Rows() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SongRow> rows;
    rows.reserve(m_rows.size());
    for (const Entry& entry : m_rows)
        rows.push_back(entry.row);
    return rows;
}

SongListChanges SongListStore::TakeChanges(bool all)
{
    std::lock_guard lock(m_mutex);
    SongListChanges changes;
    changes.generation = m_generation;
    changes.rowCount = static_cast<int>(m_rows.size());
    changes.reset = all || m_resetPending;
    if (changes.reset) {
        // A reset sends every row anyway, so the queue and the taken count start over.
        m_changedRows.clear();
        m_takenCount = 0;
        m_resetPending = false;
    }
    // Every queued index is below m_takenCount, so after sorting the changed rows come before the
    // appended ones and the whole list is in index order.
    std::sort(m_changedRows.begin(), m_changedRows.end());
    changes.rows.reserve(m_changedRows.size() + m_rows.size() - m_takenCount);
    for (const int index : m_changedRows) {
        // Queued indices stay valid: ClearRows empties the queue with the rows, and rows are never
        // removed one at a time.
        Entry& entry = m_rows[static_cast<size_t>(index)];
        changes.rows.push_back({index, entry.changed, entry.row});
        entry.changed = 0;
    }
    m_changedRows.clear();
    for (size_t index = m_takenCount; index < m_rows.size(); ++index) {
        // A row sent whole with kAllColumns drops any bits set since it was appended.
        m_rows[index].changed = 0;
        changes.rows.push_back({static_cast<int>(index), kAllColumns, m_rows[index].row});
    }
    m_takenCount = m_rows.size();
    return changes;
}

void SongListStore::SetObserver(std::function<void()> observer)
{
    // An empty function is stored as nullptr so Notify skips it; the shared pointer is made before
    // the lock is taken.
    ObserverPtr shared =
        observer ? std::make_shared<const std::function<void()>>(std::move(observer)) : nullptr;
    std::lock_guard lock(m_mutex);
    m_observer = std::move(shared);
}

void SongListStore::Notify(const ObserverPtr& observer)
{
    if (observer)
        (*observer)();
}

} // namespace zevo
