// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/song_list_store.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_model.h"
#include "qt_text/qt_text.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// Where the model shows the store's status column.
const int kStatus = ShownColumn(kColumnMp3OrStatus);

// The model must show exactly the store's content in the shown columns once the pending sync
// ran.
void ExpectModelMatchesStore(const SongListModel& model, const SongListStore& store)
{
    std::vector<int> progress;
    const auto rows = store.Snapshot(nullptr, &progress);
    ASSERT_EQ(model.rowCount(), static_cast<int>(rows.size()));
    ASSERT_EQ(model.columnCount(), kShownColumns);
    for (size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < kShownColumns; ++column) {
            const QModelIndex index = model.index(static_cast<int>(row), column);
            ASSERT_EQ(ToText(index.data().toString()),
                      rows[row][static_cast<size_t>(StoreColumn(column))])
                << row << "," << column;
        }
        ASSERT_EQ(model.index(static_cast<int>(row), 0).data(SongListModel::ProgressRole).toInt(),
                  progress[row]);
    }
}

using Cell = std::pair<int, int>;

// Every cell the dataChanged signals in `spy` cover, in row and column order.
std::vector<Cell> SignalledCells(const QSignalSpy& spy)
{
    std::vector<Cell> cells;
    for (const QList<QVariant>& signal : spy) {
        const QModelIndex from = signal.at(0).value<QModelIndex>();
        const QModelIndex to = signal.at(1).value<QModelIndex>();
        for (int row = from.row(); row <= to.row(); ++row) {
            for (int column = from.column(); column <= to.column(); ++column)
                cells.emplace_back(row, column);
        }
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

void FillSearchResult(SongListStore& store, int rows)
{
    store.ClearRows();
    for (int i = 0; i < rows; ++i) {
        const int row = store.AppendRow({});
        store.SetCell(row, kColumnNumber, std::to_string(row + 1));
        store.SetCell(row, kColumnName, Gbk("歌曲") + std::to_string(row));
        store.SetCell(row, kColumnSinger, Gbk("歌手"));
        store.SetCell(row, kColumnAlbum, Gbk("专辑"));
        store.SetCell(row, kColumnRid, "MUSIC_" + std::to_string(1000 + row));
        store.SetCell(row, kColumnMp3OrStatus, Gbk("点击召唤地址"));
    }
}

TEST(SongListModelTest, FiveHundredRowsFromTheGuiThreadAreOneSync)
{
    SongListStore store;
    SongListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    FillSearchResult(store, 500);
    // Nothing reaches the model before the GUI thread gets back to its loop.
    EXPECT_EQ(model.rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count() + inserts.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    ExpectModelMatchesStore(model, store);
    EXPECT_EQ(ToText(model.index(499, ShownColumn(kColumnName)).data().toString()), Gbk("歌曲499"));
}

// A model over a store that holds a search result of `rows` rows, synced; the tester checks
// every later step.
struct SyncedModel {
    explicit SyncedModel(int rows)
    {
        FillSearchResult(store, rows);
        QCoreApplication::processEvents();
    }
    SongListStore store;
    SongListModel model{store};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST(SongListModelTest, CellChangesAndAppendsWithinOneSearch)
{
    SyncedModel synced(10);
    SongListStore& store = synced.store;
    SongListModel& model = synced.model;

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    store.SetCell(3, kColumnMp3OrStatus, Gbk("歌曲获取中..."));
    store.SetCell(7, kColumnAac, "http://x/y.aac");
    store.AppendRow({});
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 10);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 10);
    // The changed cell of row 3, no more: not the rows between, nor other columns, nor row 7,
    // whose changed cell the list does not show.
    EXPECT_EQ(SignalledCells(changes), (std::vector<Cell>{{3, kStatus}}));
    ExpectModelMatchesStore(model, store);

    // Progress alone is a change too, of the status cell it is drawn in.
    changes.clear();
    store.SetSelectedRow(2);
    store.SetProgress(store.SelectedRowRef(), 42);
    QCoreApplication::processEvents();
    EXPECT_EQ(SignalledCells(changes), (std::vector<Cell>{{2, kStatus}}));
    ExpectModelMatchesStore(model, store);
}

// A failed download's cause is the status cell's tooltip, no other cell's, until the
// status is written again.
TEST(SongListModelTest, AFailedDownloadsCauseIsTheStatusTooltip)
{
    SyncedModel synced(3);
    SongListStore& store = synced.store;
    SongListModel& model = synced.model;
    store.SetSelectedRow(1);
    const RowRef ref = store.SelectedRowRef();
    store.SetStatusWithProgress(ref, Gbk("歌曲下载中..."));
    store.SetCell(ref, kColumnMp3OrStatus, Gbk("下载失败"));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    store.SetStatusNote(ref, "connection reset at 10.0 of 20.0 MB after 6 reconnects");
    QCoreApplication::processEvents();
    EXPECT_EQ(SignalledCells(changes), (std::vector<Cell>{{1, kStatus}}));
    EXPECT_EQ(model.index(1, kStatus).data(Qt::ToolTipRole).toString(),
              QStringLiteral("connection reset at 10.0 of 20.0 MB after 6 reconnects"));
    EXPECT_EQ(ToText(model.index(1, kStatus).data().toString()), Gbk("下载失败"));
    for (int column = 0; column < kShownColumns; ++column) {
        if (column != kStatus) {
            EXPECT_FALSE(model.index(1, column).data(Qt::ToolTipRole).isValid()) << column;
        }
    }
    EXPECT_FALSE(model.index(0, kStatus).data(Qt::ToolTipRole).isValid());

    // The next download of the row starts without it.
    store.SetStatusWithProgress(ref, Gbk("歌曲下载中..."));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.index(1, kStatus).data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(store.GetStatusNote(1).empty());
}

// Many writes between two loop iterations: one sync, one signal per run of neighbouring
// rows, each covering only the shown cells written; the status cell carries whether its bar
// shows.
TEST(SongListModelTest, WritesBetweenIterationsSignalOnlyTheirCells)
{
    SyncedModel synced(30);
    SongListStore& store = synced.store;
    SongListModel& model = synced.model;
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    const std::uint64_t generation = store.Generation();
    for (int round = 0; round < 50; ++round) {
        for (const int row : {4, 5, 6, 20})
            store.SetProgress(RowRef{row, generation}, round);
    }
    store.SetStatusWithProgress(RowRef{12, generation}, Gbk("歌曲下载中..."));
    store.SetCell(RowRef{13, generation}, kColumnPicture, "http://x/p.jpg");
    EXPECT_EQ(changes.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(SignalledCells(changes),
              (std::vector<Cell>{
                  {4, kStatus}, {5, kStatus}, {6, kStatus}, {12, kStatus}, {20, kStatus}}));
    EXPECT_EQ(model.index(5, kStatus).data(SongListModel::ProgressRole).toInt(), 49);
    EXPECT_TRUE(model.index(12, kStatus).data(SongListModel::ProgressShownRole).toBool());
    EXPECT_FALSE(model.index(5, kStatus).data(SongListModel::ProgressShownRole).toBool());
    ExpectModelMatchesStore(model, store);

    // Nothing written, nothing signalled.
    changes.clear();
    model.SyncWithStore();
    EXPECT_EQ(changes.count(), 0);
}

TEST(SongListModelTest, WritesFromWorkersWhileTheGuiSyncs)
{
    SongListStore store;
    SongListModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FillSearchResult(store, 20);
    QCoreApplication::processEvents();

    std::atomic<int> running{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        running.fetch_add(1);
        workers.emplace_back([&store, &running, t] {
            for (int i = 0; i < 3000; ++i) {
                switch ((i + t) % 5) {
                case 0:
                    store.SetCell(i % 25, kColumnMp3OrStatus, "w" + std::to_string(t));
                    break;
                case 1:
                    store.AppendRow({});
                    break;
                case 2:
                    if (t == 0 && i % 500 == 2)
                        store.ClearRows();
                    break;
                case 3: {
                    const RowRef ref{i % 25, store.Generation()};
                    store.SetProgress(ref, i % 101);
                    break;
                }
                default:
                    store.SetCell(RowRef{i % 30, store.Generation()}, kColumnPicture, "p");
                }
            }
            running.fetch_sub(1);
        });
    }
    // The GUI thread keeps syncing while the workers write; the tester checks every step.
    while (running.load() > 0) {
        QCoreApplication::processEvents();
        (void)model.rowCount();
    }
    for (std::thread& worker : workers)
        worker.join();
    QCoreApplication::processEvents();
    ExpectModelMatchesStore(model, store);
}

TEST(SongListModelTest, ModelOutlivedByTheStoreStopsObserving)
{
    SongListStore store;
    {
        SongListModel model(store);
        FillSearchResult(store, 3);
    }
    // The pending sync finds no model; further writes notify nobody.
    QCoreApplication::processEvents();
    store.SetCell(0, kColumnMp3OrStatus, "x");
    QCoreApplication::processEvents();
    EXPECT_EQ(store.GetCell(0, kColumnMp3OrStatus), "x");

    SongListModel later(store);
    EXPECT_EQ(later.rowCount(), 3);
    ExpectModelMatchesStore(later, store);
}

} // namespace
} // namespace zevo
