// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/preview_mpris.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "player/preview_window.h"
#include "qt_text/qt_text.h"
#include "text/picture_format.h"

namespace zevo {
namespace {

constexpr qlonglong kUsPerSecond = 1000000;
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// org.mpris.MediaPlayer2: who we are; Raise brings the window up.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit MprisRootAdaptor(PreviewMpris* service)
        : QDBusAbstractAdaptor(service), m_service(service)
    {
    }

    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("zevo"); }
    QString DesktopEntry() const { return QStringLiteral("zevo"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise() { m_service->Raise(); }
    void Quit() {} // CanQuit is false: the preview is part of a window the user closes

private:
    PreviewMpris* m_service;
};

// org.mpris.MediaPlayer2.Player: the preview's buttons and slider.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ No)
    Q_PROPERTY(bool CanGoPrevious READ No)
    Q_PROPERTY(bool CanPlay READ Yes)
    Q_PROPERTY(bool CanPause READ Yes)
    Q_PROPERTY(bool CanSeek READ Yes)
    Q_PROPERTY(bool CanControl READ Yes)

public:
    explicit MprisPlayerAdaptor(PreviewMpris* service)
        : QDBusAbstractAdaptor(service), m_service(service)
    {
        connect(service, &PreviewMpris::seeked, this, &MprisPlayerAdaptor::Seeked);
    }

    QString PlaybackStatus() const { return m_service->PlaybackStatus(); }
    double Rate() const { return 1.0; }
    void SetRate(double rate) { m_service->SetRate(rate); }
    QVariantMap Metadata() const { return m_service->Metadata(); }
    double Volume() const { return m_service->Volume(); }
    void SetVolume(double volume) { m_service->SetVolume(volume); }
    qlonglong Position() const { return m_service->Position(); }
    bool No() const { return false; }
    bool Yes() const { return true; }

public slots:
    void Next() {}
    void Previous() {}
    void Pause() { m_service->Pause(); }
    void PlayPause() { m_service->PlayPause(); }
    void Stop() { m_service->Stop(); }
    void Play() { m_service->Play(); }
    void Seek(qlonglong Offset) { m_service->Seek(Offset); }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
    {
        m_service->SetPosition(TrackId.path(), Position);
    }
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong Position);

private:
    PreviewMpris* m_service;
};

} // namespace

PreviewMpris::PreviewMpris(PreviewWindow& window)
    : QObject(&window), m_window(window),
      m_bus(QString()) // not connected: the session bus is joined at the first open
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

PreviewMpris::~PreviewMpris()
{
    Close();
}

void PreviewMpris::Open()
{
    if (m_open)
        return;
    m_bus = QDBusConnection::sessionBus();
    if (!m_bus.isConnected())
        return;
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this,
                              QDBusConnection::ExportAdaptors))
        return;
    // A second zevo on the same desktop takes a name of its own, as MPRIS asks.
    const QString plain = QString::fromLatin1(kServiceName);
    const QString ownName =
        plain + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString& name : {plain, ownName}) {
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            m_open = true;
            break;
        }
    }
    if (!m_open) {
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return;
    }
    m_sentStatus = PlaybackStatus();
    m_sentMetadata = Metadata();
    m_sentVolume = Volume();
}

void PreviewMpris::Close()
{
    if (!m_open)
        return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    m_serviceName.clear();
    m_open = false;
}

void PreviewMpris::StartTrack()
{
    ++m_track;
}

void PreviewMpris::SetArtwork(const Bytes& pictureBytes)
{
    if (!m_artworkFile.isEmpty())
        QFile::remove(m_artworkFile);
    m_artworkFile.clear();
    if (pictureBytes.empty())
        return;
    // A private copy: the desktop reads the picture from a file, and the address the
    // service gave may need cookies or vanish.
    if (!m_artworkFolder)
        m_artworkFolder = std::make_unique<QTemporaryDir>();
    if (!m_artworkFolder->isValid())
        return;
    const bool png = DetectPictureFormat(pictureBytes) == PictureFormat::Png;
    // A name per song, so a desktop that keeps pictures by address shows the new one.
    const QString file =
        m_artworkFolder->filePath(QStringLiteral("artist-%1.%2")
                                      .arg(m_track)
                                      .arg(png ? QStringLiteral("png") : QStringLiteral("jpg")));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    const auto size = static_cast<qint64>(pictureBytes.size());
    if (out.write(pictureBytes.data(), size) != size || !out.flush()) {
        out.close();
        QFile::remove(file);
        return;
    }
    m_artworkFile = file;
}

void PreviewMpris::Publish()
{
    if (!m_open)
        return;
    QVariantMap changed;
    const QString status = PlaybackStatus();
    if (status != m_sentStatus)
        changed.insert(QStringLiteral("PlaybackStatus"), m_sentStatus = status);
    const double volume = Volume();
    if (volume != m_sentVolume)
        changed.insert(QStringLiteral("Volume"), m_sentVolume = volume);
    const QVariantMap metadata = Metadata();
    if (metadata != m_sentMetadata)
        changed.insert(QStringLiteral("Metadata"), m_sentMetadata = metadata);
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    m_bus.send(signal);
}

void PreviewMpris::AnnounceSeek()
{
    if (m_open)
        emit seeked(Position());
}

QString PreviewMpris::PlaybackStatus() const
{
    // The window's clock says what plays: it runs on when the player reached the end early,
    // and it is off when the window paused (a player that ended early stays stopped then).
    if (m_window.IsCounting())
        return QStringLiteral("Playing");
    switch (m_window.MediaState()) {
    case kMediaPaused:
    case kMediaStopped:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

qlonglong PreviewMpris::Position() const
{
    if (m_window.MediaState() == kMediaPlaying)
        return qlonglong{std::max(m_window.MediaPosition(), 0)} * 1000;
    return qlonglong{std::max(m_window.State().PlayPosition, 0)} * kUsPerSecond;
}

double PreviewMpris::Volume() const
{
    return m_window.Volume();
}

void PreviewMpris::SetVolume(double volume)
{
    // Below silent is silent, as MPRIS asks; the player's output goes no higher than full.
    m_window.SetVolume(std::clamp(volume, 0.0, 1.0));
    Publish();
}

void PreviewMpris::SetRate(double rate)
{
    if (rate == 0.0)
        Pause();
}

// Track ids under /org/mpris are reserved to MPRIS itself.
QString PreviewMpris::TrackId() const
{
    return QStringLiteral("/io/github/zevo/track/%1").arg(m_track);
}

QVariantMap PreviewMpris::Metadata() const
{
    if (m_track == 0)
        return {};
    const PreviewTrack& track = m_window.Track();
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId()))},
        {QStringLiteral("xesam:title"), ToQString(track.name)},
        {QStringLiteral("xesam:artist"), QStringList{ToQString(track.singer)}},
        {QStringLiteral("xesam:album"), ToQString(track.album)},
    };
    if (track.lengthSeconds >= 0)
        metadata.insert(QStringLiteral("mpris:length"),
                        qlonglong{track.lengthSeconds} * kUsPerSecond);
    if (!m_artworkFile.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"),
                        QUrl::fromLocalFile(m_artworkFile).toString());
    return metadata;
}

// Play, Pause and PlayPause go by the status the desktop was told, so each does what it
// says whatever the player itself is doing.
void PreviewMpris::PlayPause()
{
    if (m_window.IsCounting())
        Pause();
    else
        Play();
}

void PreviewMpris::Play()
{
    // Still loading (the player may be finding the length): the start is under way.
    if (!m_window.IsCounting() && m_window.MediaState() != kMediaPlaying)
        m_window.OnPausePlayClicked();
}

void PreviewMpris::Pause()
{
    if (m_window.IsCounting())
        m_window.PausePreview();
}

void PreviewMpris::Stop()
{
    m_window.StopPreview();
}

void PreviewMpris::Seek(qlonglong offsetUs)
{
    // Past the end would be the next track, and there is none: nothing happens.
    const qlonglong target = Position() + offsetUs;
    const int length = m_window.Track().lengthSeconds;
    if (length >= 0 && target > qlonglong{length} * kUsPerSecond)
        return;
    SeekToSeconds(std::max<qlonglong>(target, 0) / kUsPerSecond);
}

void PreviewMpris::SetPosition(const QString& trackId, qlonglong positionUs)
{
    // A stale track id or a place outside the song is ignored, as MPRIS asks.
    if (trackId != TrackId() || positionUs < 0)
        return;
    const int length = m_window.Track().lengthSeconds;
    if (length >= 0 && positionUs > qlonglong{length} * kUsPerSecond)
        return;
    SeekToSeconds(positionUs / kUsPerSecond);
}

void PreviewMpris::SeekToSeconds(qlonglong seconds)
{
    const int length = std::max(m_window.Track().lengthSeconds, 0);
    m_window.MoveSliderTo(static_cast<int>(std::clamp<qlonglong>(seconds, 0, length)));
}

void PreviewMpris::Raise()
{
    m_window.BringToFront();
}

} // namespace zevo

#include "preview_mpris.moc"
