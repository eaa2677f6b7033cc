#pragma once

// Tells the desktop (org.freedesktop.Notifications) when downloads end while zevo is not the
// active window: the outcome in the row's own words and the song as "singer - name", with
// the category of a finished or a failed transfer. Downloads that end within a short while
// of each other make one notification. It watches the song list's model, so it sees the
// row's status as the window shows it, on the GUI thread.

#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "os/file_path.h"

class QAbstractItemModel;

namespace zevo {

class IniFile;

class DownloadNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr int kGatherMs = 1000;

    // `windowActive` tells whether one of zevo's windows has the focus; `appIcon` is the
    // icon the notifications show (see NotificationIcon).
    DownloadNotifier(QAbstractItemModel& model, std::function<bool()> windowActive,
                     QString appIcon, QObject* parent = nullptr);

    // A download of `song` ("singer - name") ended with `outcome` (a status text of the row).
    void DownloadEnded(const QString& song, const QString& outcome);

private:
    struct Ended {
        QString song;
        QString outcome;
    };

    void TakeStatuses(int firstRow, int lastRow, bool announce);
    QString SongOfRow(int row) const;
    void Send();

    QAbstractItemModel& m_model;
    std::function<bool()> m_windowActive;
    QString m_appIcon;
    std::vector<QString> m_statuses; // column 5 of each row as last seen
    std::vector<Ended> m_ended;
    QTimer m_gather;
};

// The icon of zevo's notifications: the program's own icon file beside it, as a file://
// address, where there is one (a portable folder, a build tree, where no icon theme knows
// zevo); otherwise the icon theme's name "zevo" (an installed program).
QString NotificationIcon(const FilePath& programDirectory);

// zevo.ini's [notify] downloads: on unless switched off.
bool LoadDownloadNotifications(const IniFile& settings);

} // namespace zevo
