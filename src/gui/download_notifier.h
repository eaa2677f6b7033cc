// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Tells the desktop (org.freedesktop.Notifications) when downloads end while zevo is not the
// active window: the outcome in the row's own words and the song as "singer - name", with
// the category of a finished or a failed transfer. Downloads that end within a short while
// of each other make one notification. It hears of each download's result on the GUI thread.

#include <chrono>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "os/file_path.h"

namespace zevo {

class IniFile;
struct SongDownloadResult;

class DownloadNotifier : public QObject {
    Q_OBJECT

public:
    // How long a notification waits for more downloads to end with it.
    static constexpr std::chrono::milliseconds kGather{1000};

    // `windowActive` tells whether one of zevo's windows has the focus; `appIcon` is the
    // icon the notifications show (see NotificationIcon).
    DownloadNotifier(std::function<bool()> windowActive, QString appIcon,
                     std::chrono::milliseconds gather = kGather, QObject* parent = nullptr);

    // A download ended; one that downloaded nothing (its song was there, its row had no
    // address) is no news.
    void DownloadEnded(const SongDownloadResult& result);

private:
    struct Ended {
        QString song;
        QString outcome;
    };

    void Send();

    std::function<bool()> m_windowActive;
    QString m_appIcon;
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
