// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SongList: the only store of search results, rows of eight GBK texts. Every operation may
// be called from any thread and behaves as if performed one at a time on the GUI thread.

#include <array>
#include <cstdint>
#include <string>

#include "os/file_path.h"
#include "text/text_types.h"

namespace zevo {

inline constexpr int kNoRow = -1;
inline constexpr int kSongColumns = 8;

// Column numbers of a song row.
enum SongColumn : int {
    kColumnNumber = 0,
    kColumnName = 1,
    kColumnSinger = 2,
    kColumnAlbum = 3,
    kColumnRid = 4,
    kColumnMp3OrStatus = 5, // the mp3 address once resolved, else the row's status text
    kColumnPicture = 6,
    kColumnAac = 7,
};

// Download progress drawn over a row's status: shown from the write of the downloading
// status until the next write of the status. 0 to 100, or -1 while the length is unknown.
struct RowProgress {
    bool shown = false;
    int percent = 0;
    friend bool operator==(const RowProgress&, const RowProgress&) = default;
};

// One row of the list: its eight cells, its download progress and where its latest download
// put the song. Only the cells are what the list shows as text.
struct SongRow {
    std::array<Text, kSongColumns> cells;
    RowProgress progress;
    FilePath storedFile;
    // Why the row's latest download failed, in plain words (ASCII), shown beside its status
    // on demand; empty otherwise. Any write of the status ends it.
    std::string statusNote;
    friend bool operator==(const SongRow&, const SongRow&) = default;
};

// A row as a worker sees it: its index and the content generation it was read in.
struct RowRef {
    int row = kNoRow;
    std::uint64_t generation = 0;
};

class SongList {
public:
    virtual ~SongList() = default;

    virtual void ClearRows() = 0;
    // Adds a whole row at the end in one step, so no reader sees it half filled; returns its
    // index.
    virtual int AppendRow(SongRow row) = 0;
    virtual Text GetCell(int row, int column) const = 0;
    virtual void SetCell(int row, int column, const Text& text) = 0;
    virtual int SelectedRow() const = 0;

    // Workers read their row once, with the generation of the list's content; ClearRows
    // starts a new generation, and a write through a RowRef of an older one is dropped, so a
    // worker of an earlier search never writes into the rows of a later one.
    virtual RowRef SelectedRowRef() const = 0;
    virtual Text GetCell(const RowRef& ref, int column) const = 0;
    virtual void SetCell(const RowRef& ref, int column, const Text& text) = 0;

    // Download progress of a row: 0 to 100, or -1 when the length is unknown. Not a cell:
    // readers of the cells never see it. The bar is drawn from SetStatusWithProgress on,
    // until the next write of the status column ends it.
    virtual void SetStatusWithProgress(const RowRef& ref, const Text& status) = 0;
    virtual void SetProgress(const RowRef& ref, int percent) = 0;
    virtual int GetProgress(int row) const = 0;

    // Where the row's latest download put its song, when it is not the song file name: a
    // download never replaces a file, so the rid name may be taken and the song then lies
    // under a numbered variant of it. Not a cell either. Empty when nothing was recorded.
    virtual void SetStoredFile(const RowRef& ref, const FilePath& path) = 0;
    virtual FilePath GetStoredFile(int row) const = 0;

    // Why the row's latest download failed (see SongRow::statusNote); not a cell.
    virtual void SetStatusNote(const RowRef& ref, const std::string& note) = 0;
    virtual std::string GetStatusNote(int row) const = 0;
};

} // namespace zevo
