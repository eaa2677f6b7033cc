// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// MediaPlayer over Qt Multimedia (QMediaPlayer with a QAudioOutput). An http or https
// address is read whole by the program's own transfer on a worker, into memory, and played
// from there: the media framework never streams from the network, so seeks and the length
// are those of a local file. An open goes through its steps (read, load, learn the length)
// as the worker and the media player report them, never in an event loop of its own; a
// close (or another open) on the way cancels the read and drops the open.

#include <memory>
#include <optional>

#include <QtGlobal>

#include "player/media_player.h"
#include "player/media_player_reader.h"

class QAudioOutput;
class QMediaPlayer;
class QTimer;
class QUrl;

namespace zevo {

class QtMediaPlayer : public MediaPlayer {
public:
    // `loadTimeoutMs` bounds each wait on something that no longer moves: the network read
    // gives up when no byte came for that long, the player when it has not loaded the media
    // or told its length within it.
    explicit QtMediaPlayer(std::unique_ptr<MediaReader> reader, int loadTimeoutMs = 10000);
    ~QtMediaPlayer() override;
    QtMediaPlayer(const QtMediaPlayer&) = delete;
    QtMediaPlayer& operator=(const QtMediaPlayer&) = delete;

    void MediaOpen(const Text& address, Opened opened) override;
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
    // Where an open stands; each step waits for a report of the worker or the player.
    enum class Step { None, Reading, Loading, Measuring, Ending, Open };

    void WatchPlayer();
    void StartRead(const Text& address);
    void EndRead(bool whole);
    void LoadSource(const QUrl& source);
    void CheckLoaded();
    void StartMeasuring();
    void EndMeasuring();
    void OnStepTimeout();
    void FailOpen();
    void FailOpenLater();
    void FinishOpen(bool opened);
    void CancelRead();
    void CloseBody();
    std::optional<long long> CountedLengthMs() const;

    std::unique_ptr<MediaReader> m_reader;
    int m_loadTimeoutMs;
    // Declared before the player, so the player goes first.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    // Bounds the step that waits on the player.
    std::unique_ptr<QTimer> m_stepTimeout;
    // Counts the closes, so a late report of an overtaken open is told apart.
    unsigned m_generation = 0;
    Step m_step = Step::None;
    Opened m_opened;
    bool m_open = false;
    // The song read from the network, in an anonymous memory file; -1 when none.
    int m_body = -1;
    // The song's length as its frames give it, where the framework can only estimate it.
    std::optional<long long> m_countedLengthMs;
};

} // namespace zevo
