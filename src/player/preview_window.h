// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// PreviewWindow: plays the aac preview of the selected song with the artist picture, a
// position slider and an elapsed/total time label. Elapsed time is an estimate counted by
// a 2000 ms timer, never read from the player. Everything runs on the GUI thread but the
// read of the artist picture, which waits on a job of the window's, cancelled when its
// preview is stopped, closed or replaced.

#include <cstdint>
#include <memory>

#include <QWidget>

#include "core/app_context.h"
#include "player/media_player.h"
#include "player/window_services.h"
#include "qt_jobs/gui_jobs.h"

class QLabel;
class QPushButton;
class QTimer;

namespace zevo {

class Announcer;
class MediaPlayerControl;
class PictureBox;
class PositionSlider;
class PreviewMpris;

// The preview's state, kept for the whole run; the next PreviewSong sets it anew.
struct PreviewState {
    Text PreviewAddress; // aac address (song list column 7)
    Text PreviewTitle; // singer + " - " + song name
    Text PreviewPictureAddress; // artist picture address; may be empty
    Text TotalTimeText; // the media's length, formatted
    std::int32_t PlayPosition = 0; // estimated elapsed seconds
};

// The song being previewed as the desktop's player controls show it: name, singer and album
// of its row, and its length once the player knows it (-1 before).
struct PreviewTrack {
    Text name;
    Text singer;
    Text album;
    int lengthSeconds = -1;
};

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 2000;

    // A top-level window owned by `owner`, not modal, that `windows` loads. `player` becomes
    // the media player control's.
    PreviewWindow(QWidget* owner, AppContext& context, WindowServices& windows,
                  std::unique_ptr<MediaPlayer> player);
    ~PreviewWindow() override;

    // Menu "试听歌曲": takes the selected row's song and starts its preview.
    void PreviewSong();
    // Loads and starts the preview held in the state.
    void StartPreview();
    // Stops and resets; also the 停止 button.
    void StopPreview();

    // The handlers of the 暂停/播放 button, the slider's user moves and the timer.
    void OnPausePlayClicked();
    // The button's pause: the player pauses and the estimate stops, also when the player
    // reached the end of the media before the estimate did.
    void PausePreview();
    void OnSliderMoved();
    void OnTimerTick();

    const PreviewState& State() const { return m_state; }
    const PreviewTrack& Track() const { return m_track; }
    int MediaState();
    // Where the player stands in the song (ms), -1 when nothing is open.
    int MediaPosition();
    double Volume();
    void SetVolume(double volume);
    // The 2000 ms estimate is running.
    bool IsCounting() const;
    // A move of the slider to `seconds`, as if the user had made it.
    void MoveSliderTo(int seconds);
    // Shows the window in front of the others, restored when minimised.
    void BringToFront();
    // Cancels the window's jobs (the artist picture's read), and waits until they have
    // returned; the program ends with both.
    void CancelJobs() { m_jobs.CancelAll(); }
    void JoinJobs() { m_jobs.JoinAll(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm(std::unique_ptr<MediaPlayer> player);
    void ContinuePreview(bool opened, int startAt);
    MediaPlayer& Media();
    void SetTimerPeriod(int periodMs);
    void TellPlaying();
    void SetTimeLabel(const Text& text);
    void ShowElapsed(std::int32_t seconds);
    void FetchArtistPicture();
    void ShowArtistPicture(const Bytes& picture);

    AppContext& m_context;
    WindowServices& m_windows;
    PreviewState m_state;
    PreviewTrack m_track;
    int m_timerPeriod = 0;
    // Counts stops and closes, so the end of an open that was overtaken is told apart.
    unsigned m_resets = 0;
    // A place (seconds) the slider was moved to while nothing was open: the next start of
    // the same song begins there.
    int m_startAt = 0;
    // The current start waits for the player to open the song.
    bool m_loading = false;

    PictureBox* m_picture = nullptr;
    PositionSlider* m_slider = nullptr;
    QLabel* m_timeLabel = nullptr;
    MediaPlayerControl* m_media = nullptr;
    QTimer* m_timer = nullptr;
    QPushButton* m_pausePlay = nullptr;
    QPushButton* m_stop = nullptr;
    PreviewMpris* m_mpris = nullptr;
    Announcer* m_announcer = nullptr;
    // Last, so the jobs are cancelled and joined before the rest goes.
    GuiJobs m_jobs{this};
};

} // namespace zevo
