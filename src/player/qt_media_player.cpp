// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/qt_media_player.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAudioOutput>
#include <QDir>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "player/adts_length.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

enum class LoadResult { Pending, Loaded, Failed };

LoadResult LoadResultOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return LoadResult::Loaded;
    case QMediaPlayer::InvalidMedia:
        return LoadResult::Failed;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
        break;
    }
    return LoadResult::Pending;
}

// An address with a scheme as it stands, anything else as a local file.
QUrl UrlOfAddress(const Text& address)
{
    return QUrl::fromUserInput(ToQString(address), QDir::currentPath(), QUrl::AssumeLocalFile);
}

bool IsNetworkAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

QtMediaPlayer::QtMediaPlayer(std::unique_ptr<MediaReader> reader, int loadTimeoutMs)
    : m_reader(std::move(reader)), m_loadTimeoutMs(loadTimeoutMs),
      m_output(std::make_unique<QAudioOutput>()), m_player(std::make_unique<QMediaPlayer>()),
      m_stepTimeout(std::make_unique<QTimer>())
{
    m_player->setAudioOutput(m_output.get());
    m_stepTimeout->setSingleShot(true);
    WatchPlayer();
}

QtMediaPlayer::~QtMediaPlayer()
{
    MediaClose();
}

// The player's reports move the open on; outside the step that waits for them they mean
// nothing to it.
void QtMediaPlayer::WatchPlayer()
{
    QMediaPlayer* player = m_player.get();
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (m_step == Step::Loading)
                             CheckLoaded();
                         else if (m_step == Step::Measuring
                                  && (status == QMediaPlayer::EndOfMedia
                                      || status == QMediaPlayer::InvalidMedia))
                             EndMeasuring();
                     });
    QObject::connect(player, &QMediaPlayer::hasAudioChanged, player, [this] {
        if (m_step == Step::Loading)
            CheckLoaded();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [this] {
        if (m_step == Step::Loading || m_step == Step::Measuring)
            FailOpen();
    });
    QObject::connect(player, &QMediaPlayer::durationChanged, player, [this](qint64 ms) {
        if (m_step == Step::Measuring && ms > 0)
            EndMeasuring();
    });
    QObject::connect(m_stepTimeout.get(), &QTimer::timeout, player, [this] { OnStepTimeout(); });
}

void QtMediaPlayer::MediaOpen(const Text& address, Opened opened)
{
    MediaClose();
    m_opened = std::move(opened);
    const QUrl source = UrlOfAddress(address);
    if (address.empty() || !(IsNetworkAddress(source) || source.isLocalFile())) {
        FailOpenLater(); // a file or an HTTP address, nothing else
        return;
    }
    if (IsNetworkAddress(source))
        StartRead(address);
    else
        LoadSource(source);
}

// Reads the whole body into a memory file on a job of the reader's: a stop, close or newer
// open cancels it, and its transfer ends within about a second.
void QtMediaPlayer::StartRead(const Text& address)
{
    m_step = Step::Reading;
    const int body = ::memfd_create("zevo-preview", MFD_CLOEXEC);
    if (body < 0) {
        qWarning("no memory file for the preview: %s", std::strerror(errno));
        FailOpenLater();
        return;
    }
    m_body = body;
    const unsigned generation = m_generation;
    const auto ended = [this, generation](bool whole) {
        if (generation == m_generation && m_step == Step::Reading)
            EndRead(whole);
    };
    if (!m_reader || !m_reader->StartRead(address, body, m_loadTimeoutMs, ended))
        FailOpenLater();
}

void QtMediaPlayer::EndRead(bool whole)
{
    if (!whole) {
        FailOpen();
        return;
    }
    m_countedLengthMs = CountedLengthMs();
    // The memory file by a name that any reader of local files can open.
    LoadSource(QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_body)));
}

void QtMediaPlayer::LoadSource(const QUrl& source)
{
    m_step = Step::Loading;
    const unsigned generation = m_generation;
    m_player->setSource(source);
    if (generation != m_generation || m_step != Step::Loading)
        return; // ended at once
    if (m_player->error() != QMediaPlayer::NoError) {
        FailOpenLater();
        return;
    }
    m_stepTimeout->start(m_loadTimeoutMs);
    CheckLoaded();
}

// The media counts as loaded once its audio is known too.
void QtMediaPlayer::CheckLoaded()
{
    const LoadResult result = LoadResultOf(m_player->mediaStatus());
    if (result == LoadResult::Failed || m_player->error() != QMediaPlayer::NoError) {
        FailOpen();
        return;
    }
    if (result != LoadResult::Loaded || !m_player->hasAudio())
        return;
    m_stepTimeout->stop();
    if (m_player->duration() <= 0)
        StartMeasuring();
    else
        FinishOpen(true);
}

// Some media (an ADTS aac stream above all) tell their length only once data flows: GStreamer
// estimates it after parsing a second and a half of frames, and until then it cannot seek in
// them either. So the player plays muted until the length comes, and stops again, which
// rewinds to the start. On a busy machine that can take seconds; the wait is for the length
// itself, bounded by the load time-out, after which the open goes on without it.
void QtMediaPlayer::StartMeasuring()
{
    m_step = Step::Measuring;
    m_output->setMuted(true);
    const unsigned generation = m_generation;
    m_player->play();
    if (generation != m_generation || m_step != Step::Measuring)
        return;
    if (m_player->duration() > 0) {
        EndMeasuring();
        return;
    }
    m_stepTimeout->start(m_loadTimeoutMs);
}

void QtMediaPlayer::EndMeasuring()
{
    m_step = Step::Ending; // the stop below reports too
    m_stepTimeout->stop();
    m_output->setMuted(false);
    m_player->stop();
    FinishOpen(m_player->error() == QMediaPlayer::NoError);
}

void QtMediaPlayer::OnStepTimeout()
{
    if (m_step == Step::Loading)
        FailOpen();
    else if (m_step == Step::Measuring)
        EndMeasuring();
}

void QtMediaPlayer::FailOpen()
{
    FinishOpen(false);
}

// A failure found inside MediaOpen is told from the event loop, as every other end is.
void QtMediaPlayer::FailOpenLater()
{
    m_step = Step::Ending; // nothing of the player's moves it on meanwhile
    QTimer::singleShot(0, m_player.get(), [this, generation = m_generation] {
        if (generation == m_generation)
            FailOpen();
    });
}

// Every change of state comes before the caller hears of it: it may open anew right away.
void QtMediaPlayer::FinishOpen(bool opened)
{
    m_stepTimeout->stop();
    m_step = opened ? Step::Open : Step::None;
    m_open = opened;
    if (!opened) {
        CancelRead();
        if (!m_player->source().isEmpty())
            m_player->setSource(QUrl());
        CloseBody();
    }
    Opened told = std::move(m_opened);
    m_opened = nullptr;
    if (told)
        told(opened);
}

int QtMediaPlayer::MediaLength()
{
    if (!m_open)
        return 0;
    const long long seconds =
        (m_countedLengthMs ? *m_countedLengthMs : static_cast<long long>(m_player->duration()))
        / 1000;
    if (seconds <= 0)
        return 0;
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

bool QtMediaPlayer::MediaPlay(int positionMs)
{
    if (!m_open)
        return false;
    if (positionMs >= 0)
        m_player->setPosition(positionMs);
    m_player->play();
    return m_player->error() == QMediaPlayer::NoError;
}

int QtMediaPlayer::MediaState()
{
    if (!m_open || m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        return kMediaNone;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return kMediaPlaying;
    case QMediaPlayer::PausedState:
        return kMediaPaused;
    case QMediaPlayer::StoppedState:
        return kMediaStopped;
    }
    return kMediaNone;
}

void QtMediaPlayer::MediaPause()
{
    if (m_open)
        m_player->pause();
}

void QtMediaPlayer::MediaStop()
{
    // QMediaPlayer::stop also rewinds to the start.
    if (m_open)
        m_player->stop();
}

int QtMediaPlayer::MediaPosition()
{
    if (!m_open)
        return -1;
    const qint64 ms = m_player->position();
    return static_cast<int>(std::clamp<qint64>(ms, 0, INT_MAX));
}

double QtMediaPlayer::MediaVolume()
{
    return m_output->volume();
}

void QtMediaPlayer::SetMediaVolume(double volume)
{
    m_output->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void QtMediaPlayer::MediaClose()
{
    ++m_generation;
    m_open = false;
    m_step = Step::None;
    m_opened = nullptr;
    m_stepTimeout->stop();
    if (m_output->isMuted())
        m_output->setMuted(false);
    CancelRead();
    if (!m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    CloseBody();
}

void QtMediaPlayer::CancelRead()
{
    if (m_reader)
        m_reader->CancelReads();
}

void QtMediaPlayer::CloseBody()
{
    if (m_body >= 0)
        ::close(m_body);
    m_body = -1;
    m_countedLengthMs.reset();
}

// An AAC song in ADTS frames carries no length: the framework estimates one from the first
// frames' bit rate. Read whole, the song's frames give it exactly.
std::optional<long long> QtMediaPlayer::CountedLengthMs() const
{
    struct stat info = {};
    if (m_body < 0 || ::fstat(m_body, &info) != 0 || info.st_size <= 0)
        return std::nullopt;
    const size_t size = static_cast<size_t>(info.st_size);
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_body, 0);
    if (bytes == MAP_FAILED)
        return std::nullopt;
    const std::optional<long long> length =
        AdtsLengthMs(std::string_view(static_cast<const char*>(bytes), size));
    ::munmap(bytes, size);
    return length;
}

} // namespace zevo
