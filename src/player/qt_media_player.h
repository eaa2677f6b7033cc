#pragma once

// MediaPlayer over Qt Multimedia (QMediaPlayer with a QAudioOutput). MediaOpen waits in a
// local event loop, which goes on handling the user's clicks and keys, until the media is
// loaded or has failed, for at most the load time-out; a close (or another open) during that
// wait makes it fail. MediaLength may wait likewise for the length of a stream.

#include <memory>

#include <QtGlobal>

#include "player/media_player.h"

class QAudioOutput;
class QMediaPlayer;

namespace zevo {

class QtMediaPlayer : public MediaPlayer {
public:
    explicit QtMediaPlayer(int loadTimeoutMs = 10000);
    ~QtMediaPlayer() override;
    QtMediaPlayer(const QtMediaPlayer&) = delete;
    QtMediaPlayer& operator=(const QtMediaPlayer&) = delete;

    bool MediaOpen(const Text& address) override;
    int MediaLength() override;
    bool MediaPlay(int positionMs) override;
    int MediaState() override;
    void MediaPause() override;
    void MediaStop() override;
    void MediaClose() override;
    int MediaPosition() override;
    double MediaVolume() override;
    void SetMediaVolume(double volume) override;

private:
    bool LoadSource(const Text& address);
    void ProbeDuration();
    void TakeBackEarlyEnd();

    int m_loadTimeoutMs;
    // Declared before the player, so the player goes first.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    // Counts the closes, so an open can tell that it was overtaken while it waited.
    unsigned m_generation = 0;
    bool m_open = false;
    // The place of the last seek (ms) until playback has moved on from it; -1 otherwise.
    qint64 m_seekTarget = -1;
    int m_earlyEnds = 0; // ends of that seek taken back so far
};

} // namespace zevo
