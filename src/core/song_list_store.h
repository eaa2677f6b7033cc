// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The data of SongList behind one mutex, free of any toolkit. The list widget's model wraps
// it; tests use it as it is. An observer hears of every change after the lock is released,
// and one reader (the model) takes what changed since it last looked.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/song_list.h"

namespace zevo {

// What changed in the list since its reader last took the changes.
struct SongListChanges {
    // A row whose content the reader has to take: a changed row, or one appended since.
    struct Changed {
        int index = 0;
        // Bit c for column c; a progress change counts as a change of the status column.
        std::uint32_t columns = 0;
        SongRow row;
    };

    std::uint64_t generation = 0;
    // Every row anew, in `rows` in order: the list was cleared, or the reader asked for all.
    bool reset = false;
    int rowCount = 0;
    // Sorted by index.
    std::vector<Changed> rows;
};

class SongListStore : public SongList {
public:
    using Row = std::array<Text, kSongColumns>;

    void ClearRows() override;
    int AppendRow(SongRow row) override;
    Text GetCell(int row, int column) const override;
    void SetCell(int row, int column, const Text& text) override;
    int SelectedRow() const override;
    RowRef SelectedRowRef() const override;
    Text GetCell(const RowRef& ref, int column) const override;
    void SetCell(const RowRef& ref, int column, const Text& text) override;
    void SetStatusWithProgress(const RowRef& ref, const Text& status) override;
    void SetProgress(const RowRef& ref, int percent) override;
    int GetProgress(int row) const override;
    void SetStoredFile(const RowRef& ref, const FilePath& path) override;
    FilePath GetStoredFile(int row) const override;
    void SetStatusNote(const RowRef& ref, const std::string& note) override;
    std::string GetStatusNote(int row) const override;

    // The selection is the view's; it reports it here on the GUI thread.
    void SetSelectedRow(int row);

    int RowCount() const;
    std::uint64_t Generation() const;
    // A consistent copy of the cells of all rows, their generation and their download
    // progress.
    std::vector<Row> Snapshot(std::uint64_t* generation = nullptr,
                              std::vector<int>* progress = nullptr) const;
    // The whole rows. A row's progress state is that of the delegate's bar.
    std::vector<SongRow> Rows() const;

    // The changes since the last call, or every row when `all` is set (a new reader).
    SongListChanges TakeChanges(bool all = false);

    // Called after each change, on the changing thread, without the lock held.
    void SetObserver(std::function<void()> observer);

private:
    using ObserverPtr = std::shared_ptr<const std::function<void()>>;
    // A row and the columns changed in it since the reader took it.
    struct Entry {
        SongRow row;
        std::uint32_t changed = 0;
    };

    // The row a reference names: nullptr for an older generation or no such row. Lock held.
    Entry* Find(const RowRef& ref);
    const Entry* Find(const RowRef& ref) const;
    // Both SetCell overloads, without calling each other (a subclass may override one).
    void WriteCell(const RowRef& ref, int column, const Text& text);
    // Writes the row `ref` names through `change`, marks `columns` as changed and tells the
    // observer; nothing when there is no such row.
    template <typename Change> void Update(const RowRef& ref, std::uint32_t columns, Change change);
    // Each change takes the observer in the same locked section as the change itself (one
    // lock per change, a shared pointer instead of a copied function), then calls it here.
    static void Notify(const ObserverPtr& observer);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_rows;
    std::uint64_t m_generation = 0;
    // Rows with a change the reader has not taken, and how many rows it has.
    std::vector<int> m_changedRows;
    size_t m_takenCount = 0;
    bool m_resetPending = true;
    std::atomic<int> m_selected{kNoRow};
    ObserverPtr m_observer;
};

} // namespace zevo
