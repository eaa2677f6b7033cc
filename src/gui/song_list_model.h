// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The table model of 超级列表框1 over SongListStore: its rows, with the columns the list shows
// (song_list_columns.h), numbered as shown. The store may change on any thread;
// each change schedules one coalesced sync on the GUI thread, which takes only the rows that
// changed and signals only the cells that changed, so a loop iteration repaints no more. The
// model serves only what it last synced, so its row count and cells always agree with the
// signals it sent.

#include <QAbstractTableModel>

#include <atomic>
#include <memory>
#include <vector>

#include "core/song_list_store.h"

namespace zevo {

class SongListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Download progress of a row (0 to 100, -1 unknown), for the status delegate.
    static constexpr int ProgressRole = Qt::UserRole + 1;
    // Whether the row's status carries a download bar (bool).
    static constexpr int ProgressShownRole = Qt::UserRole + 2;

    explicit SongListModel(SongListStore& store, QObject* parent = nullptr);
    ~SongListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Brings the model up to the store's content at once. GUI thread.
    void SyncWithStore();

private:
    // Signals the changed cells of existing rows: one signal per run of neighbouring rows
    // with their changed columns, where those are shown.
    void SignalChanges(const std::vector<SongListChanges::Changed>& changed);

    SongListStore& m_store;
    // Shared with the store's observer, which may still run on a worker after this model
    // is gone.
    std::shared_ptr<std::atomic<bool>> m_syncPending;
    std::vector<SongRow> m_rows;
};

} // namespace zevo
