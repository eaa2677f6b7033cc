// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/song_list_store.h"

namespace zevo {
namespace {

TEST(SongListStoreTest, OperationsOnMissingRowsAreHarmless)
{
    SongListStore store;
    EXPECT_EQ(store.AppendRow({}), 0);
    EXPECT_EQ(store.AppendRow({}), 1);
    store.SetCell(1, kColumnMp3OrStatus, "x");
    const struct {
        int row;
        int column;
    } outside[] = {{kNoRow, 0}, {2, 0}, {-5, 1}, {0, -1}, {0, kSongColumns}};
    for (const auto& c : outside) {
        store.SetCell(c.row, c.column, "bad");
        EXPECT_EQ(store.GetCell(c.row, c.column), "");
    }
    EXPECT_EQ(store.GetCell(1, kColumnMp3OrStatus), "x");
    EXPECT_EQ(store.GetCell(0, kColumnMp3OrStatus), "");
    EXPECT_EQ(store.RowCount(), 2);
}

TEST(SongListStoreTest, StaleGenerationWritesAreDropped)
{
    SongListStore store;
    store.AppendRow({});
    store.SetSelectedRow(0);
    const RowRef old = store.SelectedRowRef();
    store.SetCell(old, kColumnMp3OrStatus, "first");
    EXPECT_EQ(store.GetCell(old, kColumnMp3OrStatus), "first");

    store.ClearRows();
    store.AppendRow({});
    store.SetCell(0, kColumnMp3OrStatus, "new search");
    store.SetCell(old, kColumnMp3OrStatus, "late write");
    store.SetProgress(old, 50);
    EXPECT_EQ(store.GetCell(0, kColumnMp3OrStatus), "new search");
    EXPECT_EQ(store.GetCell(old, kColumnMp3OrStatus), "");
    EXPECT_EQ(store.GetProgress(0), 0);

    const RowRef current = store.SelectedRowRef();
    EXPECT_NE(current.generation, old.generation);
    store.SetProgress(current, 70);
    EXPECT_EQ(store.GetProgress(0), 70);
}

TEST(SongListStoreTest, SnapshotIsConsistentWithProgress)
{
    SongListStore store;
    for (int i = 0; i < 3; ++i)
        store.SetCell(store.AppendRow({}), kColumnNumber, std::to_string(i + 1));
    store.SetSelectedRow(2);
    store.SetProgress(store.SelectedRowRef(), -1);
    std::uint64_t generation = 0;
    std::vector<int> progress;
    const auto rows = store.Snapshot(&generation, &progress);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(rows[2][kColumnNumber], "3");
    EXPECT_EQ(progress[2], -1);
    EXPECT_EQ(generation, store.Generation());
}

// The bar over a row's status is the row's own state: it starts with the downloading status
// and ends at the next status write by anyone, whatever the texts; progress reports alone
// never bring it back, and other columns leave it be.
TEST(SongListStoreTest, ProgressShowsFromTheDownloadingStatusToTheNextStatusWrite)
{
    SongListStore store;
    store.AppendRow({});
    store.AppendRow({});
    store.SetSelectedRow(0);
    const RowRef ref = store.SelectedRowRef();
    auto shown = [&store](int row) {
        return store.Rows()[static_cast<size_t>(row)].progress.shown;
    };

    store.SetCell(ref, kColumnMp3OrStatus, "歌曲下载中...");
    EXPECT_FALSE(shown(0)) << "a text alone draws no bar";
    store.SetStatusWithProgress(ref, "downloading");
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(store.GetCell(0, kColumnMp3OrStatus), "downloading");
    store.SetProgress(ref, 42);
    store.SetCell(ref, kColumnAac, "http://x/a.aac");
    EXPECT_TRUE(shown(0));
    EXPECT_EQ(store.Rows()[0].progress, (RowProgress{true, 42}));

    // A resolution of the same row writes its status: the bar ends, and later reports of the
    // running download change the figure only.
    store.SetCell(0, kColumnMp3OrStatus, "fetching");
    EXPECT_FALSE(shown(0));
    store.SetProgress(ref, 60);
    EXPECT_EQ(store.Rows()[0].progress, (RowProgress{false, 60}));
    EXPECT_EQ(store.GetProgress(0), 60);

    // A write through a reference of an earlier list shows nothing in the new one.
    store.ClearRows();
    store.AppendRow({});
    store.SetStatusWithProgress(ref, "downloading");
    EXPECT_EQ(store.Rows()[0], SongRow{});
}

// A whole row goes in at once: one change for the observer, and a reader that takes the
// changes right then finds it complete, after the rows already there.
TEST(SongListStoreTest, AWholeRowIsAppendedInOneChange)
{
    SongListStore store;
    store.AppendRow({});
    (void)store.TakeChanges();
    std::vector<SongListChanges> seen;
    store.SetObserver([&store, &seen] { seen.push_back(store.TakeChanges()); });
    SongRow row;
    row.cells = {"2", "name", "singer", "album", "MUSIC_2", "status", "", ""};
    EXPECT_EQ(store.AppendRow(row), 1);
    store.SetObserver({});

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].reset);
    EXPECT_EQ(seen[0].rowCount, 2);
    ASSERT_EQ(seen[0].rows.size(), 1u);
    EXPECT_EQ(seen[0].rows[0].index, 1);
    EXPECT_EQ(seen[0].rows[0].row, row);
    EXPECT_EQ(store.Rows()[1], row);
}

// The reader takes each change once: the rows written since it last looked, with the columns
// written, and rows appended since then whole; a clear hands it everything anew.
TEST(SongListStoreTest, TakeChangesHandsOverEachChangeOnce)
{
    SongListStore store;
    for (int i = 0; i < 4; ++i)
        store.AppendRow({});
    SongListChanges first = store.TakeChanges();
    EXPECT_TRUE(first.reset);
    EXPECT_EQ(first.rows.size(), 4u);
    EXPECT_TRUE(store.TakeChanges().rows.empty());

    const RowRef row2{2, store.Generation()};
    store.SetCell(row2, kColumnMp3OrStatus, "a");
    store.SetProgress(row2, 5);
    store.SetCell(RowRef{0, store.Generation()}, kColumnPicture, "p");
    store.SetStoredFile(RowRef{1, store.Generation()}, FilePath("/x.mp3"));
    store.SetCell(store.AppendRow({}), kColumnName, "new");
    const SongListChanges next = store.TakeChanges();
    EXPECT_FALSE(next.reset);
    EXPECT_EQ(next.rowCount, 5);
    ASSERT_EQ(next.rows.size(), 3u);
    EXPECT_EQ(next.rows[0].index, 0);
    EXPECT_EQ(next.rows[0].columns, 1u << kColumnPicture);
    EXPECT_EQ(next.rows[1].index, 2);
    EXPECT_EQ(next.rows[1].columns, 1u << kColumnMp3OrStatus);
    EXPECT_EQ(next.rows[1].row.progress.percent, 5);
    EXPECT_EQ(next.rows[2].index, 4);
    EXPECT_EQ(next.rows[2].row.cells[kColumnName], "new");
    EXPECT_TRUE(store.TakeChanges().rows.empty());

    store.ClearRows();
    store.AppendRow({});
    const SongListChanges cleared = store.TakeChanges();
    EXPECT_TRUE(cleared.reset);
    EXPECT_EQ(cleared.rows.size(), 1u);
    EXPECT_TRUE(store.TakeChanges(true).reset);
}

// Several threads at once: writers of cells, appenders, a clearer and readers. Every
// snapshot must be whole rows of texts some writer wrote, and no operation may crash.
TEST(SongListStoreTest, HammeredFromSeveralThreads)
{
    SongListStore store;
    std::atomic<int> notifications{0};
    store.SetObserver([&notifications] { notifications.fetch_add(1); });
    std::atomic<bool> bad{false};
    constexpr int kRounds = 2000;

    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < kRounds; ++i) {
                const int row = i % 7;
                store.SetCell(row, (i + t) % kSongColumns, "w" + std::to_string(t));
                store.SetCell(RowRef{row, store.Generation()}, kColumnMp3OrStatus, "ref");
            }
        });
    }
    threads.emplace_back([&store] {
        for (int i = 0; i < kRounds; ++i)
            store.AppendRow({});
    });
    threads.emplace_back([&store] {
        for (int i = 0; i < 50; ++i) {
            store.ClearRows();
            std::this_thread::yield();
        }
    });
    threads.emplace_back([&store, &bad] {
        for (int i = 0; i < kRounds; ++i) {
            for (const auto& row : store.Snapshot()) {
                for (const Text& cell : row) {
                    if (!(cell.empty() || cell == "w0" || cell == "w1" || cell == "w2"
                          || cell == "ref"))
                        bad = true;
                }
            }
            const Text cell = store.GetCell(i % 7, i % kSongColumns);
            if (!(cell.empty() || cell[0] == 'w' || cell == "ref"))
                bad = true;
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(bad.load());
    EXPECT_GT(notifications.load(), 0);
    // Every append after the last clear is there, each row whole.
    std::vector<int> progress;
    const auto rows = store.Snapshot(nullptr, &progress);
    EXPECT_EQ(rows.size(), progress.size());
    EXPECT_EQ(static_cast<int>(rows.size()), store.RowCount());
}

} // namespace
} // namespace zevo
