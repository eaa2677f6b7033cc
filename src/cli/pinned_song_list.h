#pragma once

// The song list as one worker sees it: the shared store, with the selection fixed on the
// worker's own row. A terminal has no selection to click; several songs downloading at
// once each need "the selected row" to be theirs, for as long as their routines run.

#include "core/song_list_store.h"

namespace zevo::cli {

class PinnedSongList : public SongList {
public:
    PinnedSongList(SongListStore& store, int row);

    void ClearRows() override;
    int AppendRow() override;
    Text GetCell(int row, int column) const override;
    void SetCell(int row, int column, const Text& text) override;
    int SelectedRow() const override;
    RowRef SelectedRowRef() const override;
    Text GetCell(const RowRef& ref, int column) const override;
    void SetCell(const RowRef& ref, int column, const Text& text) override;
    void SetProgress(const RowRef& ref, int percent) override;
    int GetProgress(int row) const override;
    void SetStoredFile(const RowRef& ref, const FilePath& path) override;
    FilePath GetStoredFile(int row) const override;

private:
    SongListStore& m_store;
    RowRef m_row;
};

} // namespace zevo::cli
