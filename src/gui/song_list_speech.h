// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader hears of the status column (column 5) while the user stays where
// they are. A new status in the row the user is on: its cell's name changes (for readers
// that follow the cell) and the status is announced (Orca does not read a cell's new name).
// In another row only the end of a resolution or a download is announced, with the song's
// name, so a download that finishes elsewhere is not missed and a busy list is not read
// out. A new search's rows and the download progress (same text) are not spoken.

#include <QObject>
#include <QString>

#include <vector>

class QModelIndex;

namespace zevo {

class Announcer;
class SongListView;

class SongListSpeech : public QObject {
    Q_OBJECT

public:
    SongListSpeech(SongListView* view, Announcer* announcer);

    // The words for a status: an address (a resolution that succeeded) is not read out.
    static QString SpokenStatus(const QString& status);
    // A resolution or a download ended with this status.
    static bool IsFinal(const QString& status);

private:
    void TakeAllRows();
    void TakeNewRows();
    void SpeakChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QString Status(int row) const;

    SongListView* m_view;
    Announcer* m_announcer;
    // The status of each row as last heard, to tell new text from progress.
    std::vector<QString> m_statuses;
};

} // namespace zevo
