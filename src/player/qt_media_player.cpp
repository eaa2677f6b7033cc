#include "player/qt_media_player.h"

#include <algorithm>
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
// Playback this far past a seek's place shows that the seek was served; a position much
// further on is no playback but the jump to the length that comes with an end.
constexpr qint64 kSeekServedMs = 500;
constexpr qint64 kSeekJumpMs = 3000;
// An end this far before the media's length is no end of the media.
constexpr qint64 kEarlyEndMs = 1000;
// How often one seek's early end is taken back before it is believed.
constexpr int kEarlyEndRetries = 3;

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
    QObject::connect(m_player.get(), &QMediaPlayer::positionChanged, m_player.get(), [this](qint64 ms) {
        if (m_seekTarget >= 0 && ms >= m_seekTarget + kSeekServedMs && ms < m_seekTarget + kSeekJumpMs)
            m_seekTarget = -1;
    });
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia)
                             TakeBackEarlyEnd();
                     });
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
    if (positionMs >= 0) {
        m_seekTarget = positionMs;
        m_earlyEnds = 0;
        m_player->setPosition(positionMs);
    }
    m_player->play();
    return m_player->error() == QMediaPlayer::NoError;
}

// GStreamer's libcurl HTTP source (Debian 12) answers a seek made after it has received the
// whole body, as it soon has for a preview, with an end of stream right where the seek
// landed (or, now and then, with an end at the length): every second seek of a preview
// ended its sound while the window went on counting. Such an end, before any playback past
// the seek's place and well before the media's length, is taken back by seeking once more,
// which the source then serves; a few times at most for one seek.
void QtMediaPlayer::TakeBackEarlyEnd()
{
    const qint64 target = m_seekTarget;
    if (!m_open || target < 0 || m_player->duration() - target < kEarlyEndMs ||
        ++m_earlyEnds > kEarlyEndRetries) {
        m_seekTarget = -1;
        return;
    }
    // After Qt has finished with the end (it arrives in the middle of that work).
    const unsigned generation = m_generation;
    QTimer::singleShot(0, m_player.get(), [this, generation, target] {
        if (generation != m_generation || m_player->mediaStatus() != QMediaPlayer::EndOfMedia)
            return;
        // The player stands at the place already and would skip a seek to it, and playing
        // from an end starts at the beginning: a seek to the next millisecond clears both.
        m_player->setPosition(m_player->position() == target ? target + 1 : target);
        m_player->play();
    });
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
    m_seekTarget = -1;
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
    m_seekTarget = -1;
    if (!m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

} // namespace zevo
