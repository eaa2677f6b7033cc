/*
 * Every call is passed on to the shared SongListStore except the selection: SelectedRow and
 * SelectedRowRef answer with the row and store generation captured at construction, so each
 * worker's routines address their own row.
 */
#include "cli/pinned_song_list.h"

namespace zevo::cli {

// The generation is read once here and m_row never changes after, so the pinned ref keeps naming
// the row as the list stood when the worker began.
PinnedSongList::PinnedSongList(SongListStore& store, int row)
    : m_store(store), m_row{row, store.Generation()}
{
}

void PinnedSongList::ClearRows()
{
    m_store.ClearRows();
}

int PinnedSongList::AppendRow()
{
    return m_store.AppendRow();
}

Text PinnedSongList::GetCell(int row, int column) const
{
    return m_store.GetCell(row, column);
}

void PinnedSongList::SetCell(int row, int column, const Text& text)
{
    m_store.SetCell(row, column, text);
}

int PinnedSongList::SelectedRow() const
{
    return m_row.row;
}

RowRef PinnedSongList::SelectedRowRef() const
{
    return m_row;
}

// Ref-based calls pass the caller's ref through as given, not m_row.
Text PinnedSongList::GetCell(const RowRef& ref, int column) const
{
    return m_store.GetCell(ref, column);
}

void PinnedSongList::SetCell(const RowRef& ref, int column, const Text& text)
{
    m_store.SetCell(ref, column, text);
}

void PinnedSongList::SetProgress(const RowRef& ref, int percent)
{
    m_store.SetProgress(ref, percent);
}

int PinnedSongList::GetProgress(int row) const
{
    return m_store.GetProgress(row);
}

void PinnedSongList::SetStoredFile(const RowRef& ref, const FilePath& path)
{
    m_store.SetStoredFile(ref, path);
}

FilePath PinnedSongList::GetStoredFile(int row) const
{
    return m_store.GetStoredFile(row);
}

} // namespace zevo::cli
