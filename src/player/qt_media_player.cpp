#include "player/qt_media_player.h"

#include <climits>

#include <QAudioOutput>
#include <QDir>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "qt_text/qt_text.h"

namespace zevo {
namespace {

// How long a muted start may take to bring out the length of the media.
constexpr int kDurationWaitMs = 3000;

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
    return QUrl::fromUserInput(ToQString(address), QDir::currentPath(),
                               QUrl::AssumeLocalFile);
}

} // namespace

QtMediaPlayer::QtMediaPlayer(int loadTimeoutMs)
    : m_loadTimeoutMs(loadTimeoutMs)
    , m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>())
{
    m_player->setAudioOutput(m_output.get());
}

QtMediaPlayer::~QtMediaPlayer()
{
    MediaClose();
}

bool QtMediaPlayer::MediaOpen(const Text& address)
{
    MediaClose();
    if (address.empty())
        return false;
    const unsigned generation = m_generation;
    const bool loaded = LoadSource(address);
    // Closed (and perhaps opened anew) while loading: that later call owns the player now.
    if (generation != m_generation)
        return false;
    m_open = loaded;
    if (!loaded)
        m_player->setSource(QUrl());
    return loaded;
}

bool QtMediaPlayer::LoadSource(const Text& address)
{
    LoadResult result = LoadResult::Pending;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // Over HTTP the status may read buffered before the stream is understood; the media
    // counts as loaded once its audio is known too.
    const auto check = [&] {
        result = LoadResultOf(m_player->mediaStatus());
        if (result == LoadResult::Loaded && !m_player->hasAudio())
            result = LoadResult::Pending;
        if (result != LoadResult::Pending)
            loop.quit();
    };
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop, check);
    QObject::connect(m_player.get(), &QMediaPlayer::hasAudioChanged, &loop, check);
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &loop, [&] {
        result = LoadResult::Failed;
        loop.quit();
    });
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    m_player->setSource(UrlOfAddress(address));
    if (m_player->error() != QMediaPlayer::NoError)
        return false;
    // Any later change of the source (a close, another open) ends this wait.
    QObject::connect(m_player.get(), &QMediaPlayer::sourceChanged, &loop, [&] {
        result = LoadResult::Failed;
        loop.quit();
    });
    check();
    if (result == LoadResult::Pending) {
        timeout.start(m_loadTimeoutMs);
        // The window goes on answering clicks and keys while the media loads: a stop, a
        // close or another open meanwhile changes the source, which ends this wait.
        loop.exec();
    }
    return result == LoadResult::Loaded && m_player->error() == QMediaPlayer::NoError;
}

// Some media (an ADTS aac stream above all) tell their length only once data flows, so the
// player starts muted, waits for the length and stops again, which rewinds to the start.
void QtMediaPlayer::ProbeDuration()
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, &loop, [&](qint64 ms) {
        if (ms > 0)
            loop.quit();
    });
    QObject::connect(m_player.get(), &QMediaPlayer::sourceChanged, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    const unsigned generation = m_generation;
    m_output->setMuted(true);
    m_player->play();
    timeout.start(kDurationWaitMs);
    loop.exec();
    m_output->setMuted(false);
    if (generation == m_generation)
        m_player->stop();
}

int QtMediaPlayer::MediaLength()
{
    if (!m_open)
        return 0;
    if (m_player->duration() <= 0 && m_player->playbackState() == QMediaPlayer::StoppedState)
        ProbeDuration();
    if (!m_open)
        return 0;
    const qint64 seconds = m_player->duration() / 1000;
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

void QtMediaPlayer::MediaClose()
{
    ++m_generation;
    m_open = false;
    if (!m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

} // namespace zevo
