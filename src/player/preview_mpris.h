// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The preview on the desktop's media player interface (MPRIS 2): while PreviewWindow is
// shown it owns org.mpris.MediaPlayer2.zevo on the session bus, so media keys and the
// desktop's player controls reach the window's own buttons and slider. It asks the window
// for everything it reports and tells the desktop what changed when the window says so.

#include <memory>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "text/text_types.h"

class QTemporaryDir;

namespace zevo {

class PreviewWindow;

class PreviewMpris : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.zevo";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    explicit PreviewMpris(PreviewWindow& window);
    ~PreviewMpris() override;

    // Takes the bus name (the window opens) and gives it back (the window closes). Without
    // a session bus both do nothing.
    void Open();
    void Close();

    // A new song (new track id); its artist picture as the bytes the picture box got.
    void StartTrack();
    void SetArtwork(const Bytes& pictureBytes);
    // Sends PropertiesChanged for whatever the window now shows differently. The position
    // is never among them: it moves on by itself while playing, and Seeked tells its jumps.
    void Publish();
    // The position jumped (slider, Seek, SetPosition, a pause at the slider's place): the
    // desktop hears Seeked.
    void AnnounceSeek();

    // What the properties read, from the window's state and its player.
    QString PlaybackStatus() const;
    // Playing, where the player stands at this moment; otherwise the slider's place, where
    // playing resumes.
    qlonglong Position() const;
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    // Only the normal rate is played; 0.0 pauses, as MPRIS asks, other rates are ignored.
    void SetRate(double rate);

    // What the methods do: the window's buttons and slider.
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QString& trackId, qlonglong positionUs);
    void Raise();

signals:
    void seeked(qlonglong positionUs);

private:
    QString TrackId() const;
    void SeekToSeconds(qlonglong seconds);

    PreviewWindow& m_window;
    QDBusConnection m_bus;
    bool m_open = false;
    QString m_serviceName;
    unsigned m_track = 0;
    std::unique_ptr<QTemporaryDir> m_artworkFolder; // made at the first picture
    QString m_artworkFile;
    // What the desktop was last told.
    QString m_sentStatus;
    QVariantMap m_sentMetadata;
    double m_sentVolume = -1;
};

} // namespace zevo
