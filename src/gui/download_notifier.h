#pragma once

// Tells the desktop (org.freedesktop.Notifications) when downloads end while zevo is not the
// active window: the outcome in the row's own words and the song's name. Downloads that end
// within a short while of each other make one notification. It watches the song list's
// model, so it sees the row's status as the window shows it, on the GUI thread.

#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

class QAbstractItemModel;

namespace zevo {

class IniFile;

class DownloadNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr int kGatherMs = 1000;

    // `windowActive` tells whether one of zevo's windows has the focus.
    DownloadNotifier(QAbstractItemModel& model, std::function<bool()> windowActive,
                     QObject* parent = nullptr);

    // A download of `song` ended with `outcome` (a status text of the row).
    void DownloadEnded(const QString& song, const QString& outcome);

private:
    struct Ended {
        QString song;
        QString outcome;
    };

    void TakeStatuses(int firstRow, int lastRow, bool announce);
    void Send();

    QAbstractItemModel& m_model;
    std::function<bool()> m_windowActive;
    std::vector<QString> m_statuses; // column 5 of each row as last seen
    std::vector<Ended> m_ended;
    QTimer m_gather;
};

// zevo.ini's [notify] downloads: on unless switched off.
bool LoadDownloadNotifications(const IniFile& settings);

} // namespace zevo
