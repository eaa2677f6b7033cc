// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/qt_media_player.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QPointer>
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

// One network read: the worker sets `cancelled` aside, everything else lives on the GUI
// thread, where the worker's end arrives as a queued call.
struct QtMediaPlayer::Read {
    std::atomic<bool> cancelled{false};
    bool done = false;
    bool whole = false;
    QPointer<QEventLoop> wait;

    void Finish(bool arrivedWhole)
    {
        done = true;
        whole = arrivedWhole;
        if (wait)
            wait->quit();
    }
    void Cancel()
    {
        cancelled = true;
        if (wait)
            wait->quit();
    }
};

QtMediaPlayer::QtMediaPlayer(MediaReader reader, int loadTimeoutMs)
    : m_reader(std::move(reader)), m_loadTimeoutMs(loadTimeoutMs),
      m_output(std::make_unique<QAudioOutput>()), m_player(std::make_unique<QMediaPlayer>())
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
    QUrl source = UrlOfAddress(address);
    if (IsNetworkAddress(source)) {
        const bool read = ReadWhole(address);
        // Closed (and perhaps opened anew) meanwhile: that later call owns the player now.
        if (generation != m_generation)
            return false;
        if (!read) {
            CloseBody();
            return false;
        }
        m_countedLengthMs = CountedLengthMs();
        // The memory file by a name that any reader of local files can open.
        source = QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_body));
    } else if (!source.isLocalFile()) {
        return false; // a file or an HTTP address, nothing else
    }
    bool loaded = LoadSource(source);
    if (loaded && generation == m_generation && m_player->duration() <= 0)
        LearnDuration();
    if (generation != m_generation)
        return false;
    loaded = loaded && m_player->error() == QMediaPlayer::NoError;
    m_open = loaded;
    if (!loaded) {
        m_player->setSource(QUrl());
        CloseBody();
    }
    return loaded;
}

// Reads the whole body into a memory file while the window goes on answering. The read
// runs on a worker of its own, never waited for: a stop, close or newer open cancels it
// and ends this wait at once, and the worker ends within about a second.
bool QtMediaPlayer::ReadWhole(const Text& address)
{
    const int body = ::memfd_create("zevo-preview", MFD_CLOEXEC);
    if (body < 0) {
        qWarning("no memory file for the preview: %s", std::strerror(errno));
        return false;
    }
    m_body = body;
    const int workerFd = ::fcntl(body, F_DUPFD_CLOEXEC, 0);
    if (workerFd < 0)
        return false;
    auto read = std::make_shared<Read>();
    QEventLoop loop;
    read->wait = &loop;
    m_read = read;
    try {
        std::thread([read, reader = m_reader, address, workerFd, stallMs = long(m_loadTimeoutMs)] {
            const bool whole = reader && reader(address, workerFd, stallMs, read->cancelled);
            ::close(workerFd);
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [read, whole] { read->Finish(whole); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        ::close(workerFd);
        return false;
    }
    loop.exec();
    read->wait = nullptr;
    return read->done && read->whole && !read->cancelled;
}

bool QtMediaPlayer::LoadSource(const QUrl& source)
{
    LoadResult result = LoadResult::Pending;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // The media counts as loaded once its audio is known too.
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

    m_player->setSource(source);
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

// Some media (an ADTS aac stream above all) tell their length only once data flows: GStreamer
// estimates it after parsing a second and a half of frames, and until then it cannot seek in
// them either. So the player plays muted until the length comes, and stops again, which
// rewinds to the start. On a busy machine that can take seconds; the wait is for the length
// itself, bounded by the load time-out.
void QtMediaPlayer::LearnDuration()
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, &loop, [&](qint64 ms) {
        if (ms > 0)
            loop.quit();
    });
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia
                             || status == QMediaPlayer::InvalidMedia)
                             loop.quit();
                     });
    QObject::connect(m_player.get(), &QMediaPlayer::sourceChanged, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    const unsigned generation = m_generation;
    m_output->setMuted(true);
    m_player->play();
    timeout.start(m_loadTimeoutMs);
    if (m_player->duration() <= 0)
        loop.exec();
    m_output->setMuted(false);
    if (generation == m_generation)
        m_player->stop();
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
    CancelRead();
    if (!m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    CloseBody();
}

void QtMediaPlayer::CancelRead()
{
    if (m_read)
        m_read->Cancel();
    m_read.reset();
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
