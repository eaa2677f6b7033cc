#pragma once

// The data of SongList behind one mutex, free of any toolkit. The list widget's model wraps
// it; tests use it as it is. An observer hears of every change after the lock is released.

#include <atomic>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/song_list.h"

namespace zevo {

class SongListStore : public SongList {
public:
    using Row = std::array<Text, kSongColumns>;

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

    // The selection is the view's; it reports it here on the GUI thread.
    void SetSelectedRow(int row);

    int RowCount() const;
    std::uint64_t Generation() const;
    // A consistent copy of all rows, their generation and their download progress.
    std::vector<Row> Snapshot(std::uint64_t* generation = nullptr,
                              std::vector<int>* progress = nullptr) const;

    // Called after each change, on the changing thread, without the lock held.
    void SetObserver(std::function<void()> observer);

private:
    using ObserverPtr = std::shared_ptr<const std::function<void()>>;
    // Each change takes the observer in the same locked section as the change itself (one
    // lock per change, a shared pointer instead of a copied function), then calls it here.
    static void Notify(const ObserverPtr& observer);

    mutable std::mutex m_mutex;
    std::vector<Row> m_rows;
    std::vector<int> m_progress;
    std::vector<FilePath> m_storedFiles;
    std::uint64_t m_generation = 0;
    std::atomic<int> m_selected{kNoRow};
    ObserverPtr m_observer;
};

} // namespace zevo
