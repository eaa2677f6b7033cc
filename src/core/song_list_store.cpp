#include "core/song_list_store.h"

namespace zevo {
namespace {

bool ValidColumn(int column)
{
    return column >= 0 && column < kSongColumns;
}

} // namespace

void SongListStore::ClearRows()
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        m_rows.clear();
        m_progress.clear();
        m_storedFiles.clear();
        ++m_generation;
        observer = m_observer;
    }
    Notify(observer);
}

int SongListStore::AppendRow()
{
    int index = 0;
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        index = static_cast<int>(m_rows.size());
        m_rows.emplace_back();
        m_progress.push_back(0);
        m_storedFiles.emplace_back();
        observer = m_observer;
    }
    Notify(observer);
    return index;
}

Text SongListStore::GetCell(int row, int column) const
{
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !ValidColumn(column))
        return {};
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void SongListStore::SetCell(int row, int column, const Text& text)
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || !ValidColumn(column))
            return;
        m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
        observer = m_observer;
    }
    Notify(observer);
}

int SongListStore::SelectedRow() const
{
    return m_selected.load();
}

RowRef SongListStore::SelectedRowRef() const
{
    std::lock_guard lock(m_mutex);
    return RowRef{m_selected.load(), m_generation};
}

Text SongListStore::GetCell(const RowRef& ref, int column) const
{
    std::lock_guard lock(m_mutex);
    if (ref.generation != m_generation || ref.row < 0
        || ref.row >= static_cast<int>(m_rows.size()) || !ValidColumn(column))
        return {};
    return m_rows[static_cast<size_t>(ref.row)][static_cast<size_t>(column)];
}

void SongListStore::SetCell(const RowRef& ref, int column, const Text& text)
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        if (ref.generation != m_generation || ref.row < 0
            || ref.row >= static_cast<int>(m_rows.size()) || !ValidColumn(column))
            return;
        m_rows[static_cast<size_t>(ref.row)][static_cast<size_t>(column)] = text;
        observer = m_observer;
    }
    Notify(observer);
}

void SongListStore::SetProgress(const RowRef& ref, int percent)
{
    ObserverPtr observer;
    {
        std::lock_guard lock(m_mutex);
        if (ref.generation != m_generation || ref.row < 0
            || ref.row >= static_cast<int>(m_progress.size()))
            return;
        m_progress[static_cast<size_t>(ref.row)] = percent;
        observer = m_observer;
    }
    Notify(observer);
}

int SongListStore::GetProgress(int row) const
{
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_progress.size()))
        return 0;
    return m_progress[static_cast<size_t>(row)];
}

void SongListStore::SetStoredFile(const RowRef& ref, const FilePath& path)
{
    // Nothing on screen shows it, so the observer is not called.
    std::lock_guard lock(m_mutex);
    if (ref.generation != m_generation || ref.row < 0
        || ref.row >= static_cast<int>(m_storedFiles.size()))
        return;
    m_storedFiles[static_cast<size_t>(ref.row)] = path;
}

FilePath SongListStore::GetStoredFile(int row) const
{
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_storedFiles.size()))
        return {};
    return m_storedFiles[static_cast<size_t>(row)];
}

void SongListStore::SetSelectedRow(int row)
{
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
    if (progress)
        *progress = m_progress;
    return m_rows;
}

void SongListStore::SetObserver(std::function<void()> observer)
{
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
