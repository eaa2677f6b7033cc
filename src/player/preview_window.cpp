// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/preview_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include "files/song_download.h"
#include "player/announcer.h"
#include "player/default_artist_picture.h"
#include "player/form_frame.h"
#include "player/media_player_control.h"
#include "player/picture_box.h"
#include "player/play_time.h"
#include "player/player_accessible.h"
#include "player/position_slider.h"
#include "player/preview_mpris.h"
#include "player/window_accessible.h"
#include "qt_text/qt_text.h"
#include "text/gbk.h"

namespace zevo {
namespace {

const Text kResetTime = "0:00/0:00";

} // namespace

PreviewWindow::PreviewWindow(QWidget* owner, AppContext& context, WindowServices& windows,
                             std::unique_ptr<MediaPlayer> player)
    : QWidget(owner, Qt::Window), m_context(context), m_windows(windows)
{
    BuildForm(std::move(player));
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::BuildForm(std::unique_ptr<MediaPlayer> player)
{
    InstallPlayerAccessibility();
    InstallWindowAccessibility();
    setWindowTitle(QStringLiteral("试听歌曲"));
    move(50, 50);
    // The form's 410 x 165 is the outer size.
    resize(ClientSizeOfForm(410, 165));

    m_picture = new PictureBox(this);
    m_picture->setObjectName(QStringLiteral("图片框1"));
    m_picture->setGeometry(8, 8, 120, 120);
    m_picture->setAccessibleName(QStringLiteral("歌手图片"));

    m_slider = new PositionSlider(this);
    m_slider->setObjectName(QStringLiteral("滑块条1"));
    m_slider->setGeometry(136, 24, 264, 24);
    m_slider->setAccessibleName(QStringLiteral("播放位置"));
    m_slider->SetMinimum(1);
    m_slider->SetMaximum(10);
    m_slider->SetPosition(1);
    m_slider->setPageStep(5);
    m_slider->setSingleStep(1);
    connect(m_slider, &PositionSlider::positionMovedByUser, this, &PreviewWindow::OnSliderMoved);

    m_timeLabel = new QLabel(ToQString(kResetTime), this);
    m_timeLabel->setObjectName(QStringLiteral("透明标签_时间"));
    m_timeLabel->setGeometry(152, 56, 112, 16);
    m_timeLabel->setAutoFillBackground(false);
    m_timeLabel->setAccessibleDescription(QStringLiteral("播放时间"));

    m_media = new MediaPlayerControl(std::move(player), this);
    m_media->setObjectName(QStringLiteral("媒体播放1"));
    m_media->setGeometry(280, 48, 40, 24);
    m_media->setAccessibleName(QStringLiteral("媒体播放"));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("时钟1"));
    connect(m_timer, &QTimer::timeout, this, &PreviewWindow::OnTimerTick);

    m_pausePlay = new QPushButton(QStringLiteral("暂停/播放"), this);
    m_pausePlay->setObjectName(QStringLiteral("按钮_暂停_播放"));
    TellPlaying();
    m_pausePlay->setGeometry(167, 88, 80, 32);
    connect(m_pausePlay, &QPushButton::clicked, this, &PreviewWindow::OnPausePlayClicked);

    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("按钮_停止"));
    m_stop->setGeometry(280, 88, 80, 32);
    connect(m_stop, &QPushButton::clicked, this, &PreviewWindow::StopPreview);

    // Escape closes the window as its close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    m_announcer = new Announcer(this);

    m_mpris = new PreviewMpris(*this);
}

MediaPlayer& PreviewWindow::Media()
{
    return m_media->Player();
}

void PreviewWindow::PreviewSong()
{
    Q_ASSERT(QThread::currentThread() == thread());
    static const Text kAacMarker = ".aac";
    SongList& songs = m_context.songs;
    const int row = songs.SelectedRow();
    if (!RequireAddress(m_context, kColumnAac, kAacMarker))
        return;
    m_state.PreviewAddress = songs.GetCell(row, kColumnAac);
    m_state.PreviewTitle =
        songs.GetCell(row, kColumnSinger) + " - " + songs.GetCell(row, kColumnName);
    m_state.PreviewPictureAddress = songs.GetCell(row, kColumnPicture);
    m_track = {songs.GetCell(row, kColumnName), songs.GetCell(row, kColumnSinger),
               songs.GetCell(row, kColumnAlbum), -1};
    m_startAt = 0;
    m_windows.LoadWindow(ProgramWindow::Preview);
    StartPreview();
}

void PreviewWindow::StartPreview()
{
    static const Text kLoading = Gbk("音乐加载中...");

    const int startAt = m_startAt;
    StopPreview();
    SetTimerPeriod(0);
    SetTimeLabel(kLoading);
    m_track.lengthSeconds = -1;
    m_mpris->StartTrack();
    m_mpris->SetArtwork({});
    m_mpris->Publish();
    // The window goes on answering while the player opens the song; a stop, close or newer
    // start meanwhile takes over, and the player then never reports this open.
    m_loading = true;
    Media().MediaOpen(m_state.PreviewAddress, [this, resets = m_resets, startAt](bool opened) {
        if (resets == m_resets)
            ContinuePreview(opened, startAt);
    });
}

// The rest of the start, once the player has opened the song (or failed to).
void PreviewWindow::ContinuePreview(bool opened, int startAt)
{
    static const Text kPlayFailed = Gbk("哎呀，播放失败了");

    m_loading = false;
    if (!opened) {
        m_context.messages.MessageBox(kPlayFailed, MessageIcon::Information);
        return;
    }
    const int length = Media().MediaLength();
    m_track.lengthSeconds = length;
    m_slider->SetMaximum(length);
    m_state.TotalTimeText = FormatPlayTime(length);
    if (startAt > 0 && startAt <= length) {
        Media().MediaPlay(startAt * 1000);
        m_state.PlayPosition = startAt;
        m_slider->SetPosition(startAt);
        ShowElapsed(startAt);
    } else {
        Media().MediaPlay(-1);
        m_state.PlayPosition = 0;
        SetTimeLabel(kResetTime);
    }
    SetTimerPeriod(kTickMs);
    setWindowTitle(ToQString(m_state.PreviewTitle));
    // A screen reader reads a new title only of the window it is in.
    m_announcer->Say(windowTitle());
    m_mpris->Publish();
    if (m_state.PreviewPictureAddress.empty())
        ShowArtistPicture(DefaultArtistPicture());
    else
        FetchArtistPicture();
}

// The picture host may be slow or trickle: the picture is read on a job and shown only
// while its preview is still the current one; a stop or close cancels the read.
void PreviewWindow::FetchArtistPicture()
{
    SystemServices& system = m_context.system;
    const bool started = m_jobs.Start<Bytes>(
        [&system, address = m_state.PreviewPictureAddress] { return system.HttpReadFile(address); },
        [this, resets = m_resets](const Bytes& picture) {
            if (m_resets == resets)
                ShowArtistPicture(picture);
        });
    // Without a thread for the read, the picture is one that could not be read.
    if (!started)
        ShowArtistPicture(Bytes());
}

void PreviewWindow::ShowArtistPicture(const Bytes& picture)
{
    m_picture->SetPicture(picture);
    m_mpris->SetArtwork(picture);
    m_mpris->Publish();
}

void PreviewWindow::StopPreview()
{
    ++m_resets;
    m_jobs.CancelAll();
    m_startAt = 0;
    m_loading = false;
    Media().MediaStop();
    Media().MediaClose();
    m_state.PlayPosition = 0;
    m_slider->SetPosition(0);
    SetTimerPeriod(0);
    SetTimeLabel(kResetTime);
    m_picture->SetPicture(DefaultArtistPicture());
    m_mpris->Publish();
}

void PreviewWindow::OnPausePlayClicked()
{
    const int state = Media().MediaState();
    if (state == kMediaPlaying) {
        PausePreview();
        return;
    }
    if (m_loading)
        return; // the song is starting already
    if (state == kMediaNone) {
        // Nothing is open (after a stop, the end of a preview or a failed open): start the
        // song again instead of counting time with no sound.
        if (!m_state.PreviewAddress.empty())
            StartPreview();
        return;
    }
    Media().MediaPlay(m_slider->Position() * 1000);
    SetTimerPeriod(kTickMs);
    m_mpris->Publish();
}

void PreviewWindow::PausePreview()
{
    Media().MediaPause();
    SetTimerPeriod(0);
    // Paused, the place is the slider's, where playing resumes.
    m_mpris->AnnounceSeek();
    m_mpris->Publish();
}

void PreviewWindow::OnSliderMoved()
{
    m_state.PlayPosition = m_slider->Position();
    if (m_loading)
        return; // the label keeps saying that the song loads; the start counts from 0
    const int state = Media().MediaState();
    if (state == kMediaPlaying)
        Media().MediaPlay(m_slider->Position() * 1000); // the label follows at the next tick
    else
        ShowElapsed(m_slider->Position());
    if (state == kMediaNone)
        m_startAt = m_slider->Position();
    m_mpris->AnnounceSeek();
    m_mpris->Publish();
}

void PreviewWindow::OnTimerTick()
{
    m_state.PlayPosition += 2;
    ShowElapsed(m_state.PlayPosition);
    if (m_state.PlayPosition > m_slider->Maximum())
        StopPreview();
    else
        m_slider->SetPosition(m_state.PlayPosition);
    m_mpris->Publish();
}

int PreviewWindow::MediaState()
{
    return Media().MediaState();
}

int PreviewWindow::MediaPosition()
{
    return Media().MediaPosition();
}

double PreviewWindow::Volume()
{
    return Media().MediaVolume();
}

void PreviewWindow::SetVolume(double volume)
{
    Media().SetMediaVolume(volume);
}

bool PreviewWindow::IsCounting() const
{
    return m_timer->isActive();
}

void PreviewWindow::MoveSliderTo(int seconds)
{
    m_slider->SetPosition(seconds);
    OnSliderMoved();
}

void PreviewWindow::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_mpris->Open();
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    ++m_resets;
    m_jobs.CancelAll();
    m_loading = false;
    Media().MediaClose();
    SetTimerPeriod(0);
    m_mpris->Close();
    QWidget::closeEvent(event);
}

void PreviewWindow::SetTimerPeriod(int periodMs)
{
    if (periodMs <= 0) {
        m_timer->stop();
        m_timerPeriod = 0;
        TellPlaying();
        return;
    }
    if (periodMs != m_timerPeriod || !m_timer->isActive())
        m_timer->start(periodMs);
    m_timerPeriod = periodMs;
    TellPlaying();
}

// The estimate counts while the song plays; the one button's words never change, so its
// description carries the state for screen readers.
void PreviewWindow::TellPlaying()
{
    if (!m_pausePlay)
        return;
    const QString state = IsCounting() ? QStringLiteral("正在播放") : QStringLiteral("已暂停");
    if (m_pausePlay->accessibleDescription() == state)
        return;
    m_pausePlay->setAccessibleDescription(state);
    // Pressed from the keyboard: the new state is heard (Orca does not read a new
    // description out).
    if (m_announcer && m_pausePlay->hasFocus())
        m_announcer->Say(state);
}

void PreviewWindow::SetTimeLabel(const Text& text)
{
    m_timeLabel->setText(ToQString(text));
}

void PreviewWindow::ShowElapsed(std::int32_t seconds)
{
    SetTimeLabel(FormatPlayTime(seconds) + "/" + m_state.TotalTimeText);
}

} // namespace zevo
