// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QAccessible>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "player/default_artist_picture.h"
#include "player/fake_media_player.h"
#include "player/picture_box.h"
#include "player/picture_samples.h"
#include "player/position_slider.h"
#include "player/preview_window.h"
#include "support/accessibility_events.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "text/gbk.h"

namespace zevo {
namespace {

using test::FakeMediaPlayer;

// Test song data: name and singer are kept in UTF-8 here and turned into GBK only when written
// into the song list, while the picture and aac addresses go into their cells unchanged. An empty
// picture address means no picture is fetched.
struct Song {
    std::string nameUtf8;
    std::string singerUtf8;
    Text picture;
    Text aac;
};

// Each test builds a PreviewWindow over a FakeMediaPlayer and a fake system whose HTTP reads serve
// the artist picture. The window runs no real timer in most tests: they call OnTimerTick directly,
// so each tick adds two seconds of play at once.
class PreviewWindowTest : public ::testing::Test {
protected:
    // The player is moved into the window, so `media` is only a borrowed pointer. It stays valid
    // while the window lives, and the window lives as long as `owner`, which deletes it as its Qt
    // child.
    PreviewWindowTest()
    {
        auto player = std::make_unique<FakeMediaPlayer>();
        media = player.get();
        window = new PreviewWindow(&owner, context, windows, std::move(player));
        // Runs on the window's picture job threads, not the test thread, so every touch of the
        // request list and the slow flag goes through pictureMutex.
        system.httpReadFile = [this](const Text& address) {
            std::unique_lock lock(pictureMutex);
            pictureRequests.push_back(address);
            // A picture host that holds its answer until the test lets it go (5 s at most).
            if (address.find("slow") != Text::npos)
                pictureReleased.wait_for(lock, std::chrono::seconds(5),
                                         [this] { return slowPictureGoes; });
            // The address chooses the answer: any address containing "slow" gets slowPictureBytes,
            // and every other address gets pictureBytes.
            return address.find("slow") != Text::npos ? slowPictureBytes : pictureBytes;
        };
    }

    // The window's picture jobs end before what their reads use goes.
    ~PreviewWindowTest() override
    {
        // The release must come before the join. Otherwise a job still waiting on a slow address
        // would hold the join for up to its 5 s limit.
        ReleaseSlowPicture();
        system.JoinThreads();
    }

    // The picture read has ended and its answer reached the window.
    void AwaitPicture()
    {
        // Joining only ends the worker. The result it handed to the GUI thread arrives as a queued
        // event, which processEvents then delivers to the window.
        system.JoinThreads();
        QCoreApplication::processEvents();
    }

    void ReleaseSlowPicture()
    {
        {
            std::lock_guard lock(pictureMutex);
            // The flag is set under the lock and the notify comes after it, so a reader that is
            // just about to wait still sees the flag through the wait_for predicate.
            slowPictureGoes = true;
        }
        pictureReleased.notify_all();
    }

    std::vector<Text> PictureRequests()
    {
        std::lock_guard lock(pictureMutex);
        // Returns a copy made under the lock, because job threads may append to the list while the
        // test reads it.
        return pictureRequests;
    }

    // Appends the song as a resolved row and selects it.
    int SelectSong(const Song& song)
    {
        // Every call appends a new row and moves the selection to it. Earlier rows stay in the
        // list unless a test clears them.
        const int row = songs.AppendRow({});
        songs.SetCell(row, kColumnName, Gbk(song.nameUtf8));
        songs.SetCell(row, kColumnSinger, Gbk(song.singerUtf8));
        songs.SetCell(row, kColumnRid, "MUSIC_1");
        songs.SetCell(row, kColumnMp3OrStatus, "http://files.test/a.mp3");
        songs.SetCell(row, kColumnPicture, song.picture);
        songs.SetCell(row, kColumnAac, song.aac);
        songs.SetSelectedRow(row);
        return row;
    }

    template <typename T> T* Control(const char16_t* name) const
    {
        // findChild searches all descendants by object name. A missing control records a failure
        // but still returns nullptr to the caller.
        T* control = window->findChild<T*>(QString::fromUtf16(name));
        EXPECT_NE(control, nullptr);
        return control;
    }

    std::string Label() const { return Control<QLabel>(u"透明标签_时间")->text().toStdString(); }
    std::string Title() const { return window->windowTitle().toStdString(); }
    PositionSlider* Slider() const { return Control<PositionSlider>(u"滑块条1"); }
    QTimer* Timer() const { return Control<QTimer>(u"时钟1"); }
    PictureBox* Picture() const { return Control<PictureBox>(u"图片框1"); }
    // The window's clock counts as running only at its 2000 ms interval, which matches the two
    // seconds each tick adds.
    bool TimerRunning() const { return Timer()->isActive() && Timer()->interval() == 2000; }

    void Ticks(int count)
    {
        // Drives the tick handler by hand, so a song of minutes is played through in microseconds
        // and never waits on real time.
        for (int i = 0; i < count; ++i)
            window->OnTimerTick();
    }

    // The calls since `from`, without length queries.
    std::vector<std::string> CallsSince(std::size_t from) const
    {
        // `from` is an earlier media->calls.size(), so the result holds only the calls made after
        // that point.
        std::vector<std::string> calls(media->calls.begin() + static_cast<long>(from),
                                       media->calls.end());
        // The window may ask for the length any number of times, so those queries are dropped to
        // keep the expected call lists exact.
        std::erase(calls, "length");
        return calls;
    }

    std::vector<Text> MessageTexts() const
    {
        std::vector<Text> texts;
        for (const auto& message : desktop.Messages()) {
            // Every message the window shows in these tests must carry the Information icon.
            EXPECT_EQ(message.icon, MessageIcon::Information);
            texts.push_back(message.text);
        }
        return texts;
    }

    bool ShowsDefaultPicture() const
    {
        // The default picture goes through a fresh PictureBox, so it is converted just as the
        // window's box converts it before the two images are compared.
        PictureBox probe;
        probe.SetPicture(DefaultArtistPicture());
        return !Picture()->IsEmpty() && Picture()->Picture() == probe.Picture();
    }

    // Declared first, so the system is built before and destroyed after everything that refers to
    // it, including saveFolder and context.
    test::FakeSystem system;

    test::FakeDesktop desktop;
    test::FakeWindows windows;
    SongListStore songs;
    // Built from the system's settings location, so it has to come after `system`.
    SaveFolder saveFolder{FindSettingsLocation(system)};
    // Holds references to system, desktop, songs and saveFolder, all of which are declared above
    // it and therefore outlive it.
    AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};
    // Declared after context, so owner is destroyed first. It deletes the window while the context
    // the window refers to still exists.
    QWidget owner;
    PreviewWindow* window = nullptr;
    FakeMediaPlayer* media = nullptr;
    // Served to every picture address that does not contain "slow". It is set before each preview.
    Bytes pictureBytes;
    Bytes slowPictureBytes;
    std::mutex pictureMutex;
    std::condition_variable pictureReleased;
    // Stays false until ReleaseSlowPicture sets it. Tests that preview more than once reset it
    // under the lock.
    bool slowPictureGoes = false;
    std::vector<Text> pictureRequests;

    // Neither song has a picture address, so previews of them never reach the picture host.
    const Song kSong{"晴天", "周杰伦", "", "http://media.test/qingtian.aac"};
    const Song kOtherSong{"稻香", "周杰伦", "", "http://media.test/daoxiang.aac"};
};

TEST_F(PreviewWindowTest, FormHasItsControlsInPlace)
{
    EXPECT_EQ(Title(), "试听歌曲");
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &owner);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    // The outer size is 410 x 165 and the frame takes 6 x 29 (646 - 640, 397 - 368). That leaves
    // 404 x 136.
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    // 410 x 165 is the form's outer size; the client area is what is left inside the
    // frame MainWindow's 646 x 397 is converted with (640 x 368).
    EXPECT_EQ(window->size(), QSize(404, 136));
    // Only direct child widgets are checked, and any that are separate windows are skipped,
    // because they are not placed inside the form.
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        EXPECT_TRUE(window->rect().contains(child->geometry()))
            << child->objectName().toStdString();
    }

    const struct {
        const char16_t* name;
        QRect place;
    } rows[] = {
        {u"图片框1", {8, 8, 120, 120}},         {u"滑块条1", {136, 24, 264, 24}},
        {u"透明标签_时间", {152, 56, 112, 16}}, {u"媒体播放1", {280, 48, 40, 24}},
        {u"按钮_暂停_播放", {167, 88, 80, 32}}, {u"按钮_停止", {280, 88, 80, 32}},
    };
    for (const auto& row : rows) {
        auto* control = Control<QWidget>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), row.place) << QString::fromUtf16(row.name).toStdString();
    }

    EXPECT_EQ(Control<QPushButton>(u"按钮_暂停_播放")->text().toStdString(), "暂停/播放");
    EXPECT_EQ(Control<QPushButton>(u"按钮_停止")->text().toStdString(), "停止");
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_FALSE(Control<QLabel>(u"透明标签_时间")->autoFillBackground());
    EXPECT_FALSE(Timer()->isActive());

    PositionSlider* slider = Slider();
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
    // With no song yet, the slider keeps its range of 1 to 10 at position 1. A preview later
    // replaces the maximum with the song's length in seconds.
    EXPECT_EQ(slider->Minimum(), 1);
    EXPECT_EQ(slider->Maximum(), 10);
    EXPECT_EQ(slider->Position(), 1);
    EXPECT_EQ(slider->pageStep(), 5);
    EXPECT_EQ(slider->singleStep(), 1);
    // Building the form must not touch the player at all.
    EXPECT_TRUE(media->calls.empty());
}

TEST_F(PreviewWindowTest, SongOf185SecondsRunsToItsEndAndStops)
{
    SelectSong(kSong);
    window->PreviewSong();

    EXPECT_EQ(windows.LoadWindowCount(), 1);
    // Whatever was open is stopped and closed before the new address opens. The first play carries
    // -1, while the plays after a pause or seek carry a position in milliseconds.
    EXPECT_EQ(CallsSince(0),
              (std::vector<std::string>{"stop", "close", "open http://media.test/qingtian.aac",
                                        "play -1"}));
    EXPECT_EQ(window->State().PreviewAddress, kSong.aac);
    // 185 s gives 3 min 5 s. Seconds are written without a leading zero, so the text is "3:5" and
    // not "3:05".
    EXPECT_EQ(window->State().TotalTimeText, "3:5");
    EXPECT_EQ(Title(), "周杰伦 - 晴天");
    // The time label stays at its reset text until the first tick.
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_EQ(Slider()->Maximum(), 185);
    EXPECT_TRUE(TimerRunning());

    const struct {
        int ticks;
        std::string label;
    } checkpoints[] = {{1, "0:2/3:5"}, {5, "0:10/3:5"}, {30, "1:0/3:5"}, {92, "3:4/3:5"}};
    int done = 0;
    for (const auto& point : checkpoints) {
        Ticks(point.ticks - done);
        done = point.ticks;
        EXPECT_EQ(Label(), point.label);
        EXPECT_EQ(Slider()->Position(), point.ticks * 2);
        EXPECT_EQ(window->State().PlayPosition, point.ticks * 2);
        EXPECT_TRUE(TimerRunning());
    }

    const std::size_t before = media->calls.size();
    // The 93rd tick reaches 186 s, which is past the 185 s length. Only a place past the length
    // stops the song; reaching it exactly does not.
    Ticks(1); // 186 > 185
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Slider()->Position(), 0);
    // Position() reports 0, while the QSlider value under it cannot go below its minimum of 1.
    EXPECT_EQ(Slider()->value(), 1);
    EXPECT_EQ(window->State().PlayPosition, 0);
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"stop", "close"}));
    // Stopping puts the default artist picture back but keeps the song's title.
    EXPECT_TRUE(ShowsDefaultPicture());
    EXPECT_EQ(Title(), "周杰伦 - 晴天");
}

TEST_F(PreviewWindowTest, PauseAndResumeFromTheSliderPosition)
{
    SelectSong(kSong);
    window->PreviewSong();
    // Ten ticks leave the song at 20 s.
    Ticks(10);
    auto* button = Control<QPushButton>(u"按钮_暂停_播放");

    std::size_t before = media->calls.size();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"pause"}));
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Label(), "0:20/3:5");

    before = media->calls.size();
    QTest::mouseClick(button, Qt::LeftButton);
    // The play resumes at the slider's place in milliseconds: 20 s gives 20000.
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"play 20000"}));
    EXPECT_TRUE(TimerRunning());
    Ticks(1);
    EXPECT_EQ(Label(), "0:22/3:5");
}

TEST_F(PreviewWindowTest, SeekingWhilePlayingPlaysFromEveryMove)
{
    SelectSong(kSong);
    window->PreviewSong();
    // Three ticks put the slider at 6 s, so Right moves it to 7 and PageUp (a page step of 5)
    // moves it to 12.
    Ticks(3);
    const std::size_t before = media->calls.size();

    QTest::keyClick(Slider(), Qt::Key_Right); // 7
    QTest::keyClick(Slider(), Qt::Key_PageUp); // 12
    // While the slider is held down, every position it passes through seeks at once. The release
    // then adds no further call.
    Slider()->setSliderDown(true);
    Slider()->setSliderPosition(100);
    Slider()->setSliderPosition(101);
    Slider()->setSliderDown(false);

    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"play 7000", "play 12000", "play 100000", "play 101000"}));
    EXPECT_EQ(window->State().PlayPosition, 101);
    EXPECT_EQ(Label(), "0:6/3:5"); // left to the next tick
    // The tick counts on from the sought place: 101 + 2 = 103 s, which is 1:43.
    Ticks(1);
    EXPECT_EQ(Label(), "1:43/3:5");
    EXPECT_EQ(Slider()->Position(), 103);
}

TEST_F(PreviewWindowTest, SeekingWhilePausedShowsThePlaceAtOnce)
{
    SelectSong(kSong);
    window->PreviewSong();
    // Two ticks put the song at 4 s before the pause.
    Ticks(2);
    window->OnPausePlayClicked();
    const std::size_t before = media->calls.size();

    // While paused, the label follows the slider immediately: 4 + 5 = 9 s gives "0:9". End jumps
    // to the 185 s maximum, and Left steps back to 184.
    QTest::keyClick(Slider(), Qt::Key_PageUp);
    EXPECT_EQ(Label(), "0:9/3:5");
    QTest::keyClick(Slider(), Qt::Key_End);
    EXPECT_EQ(Label(), "3:5/3:5");
    QTest::keyClick(Slider(), Qt::Key_Left);
    EXPECT_EQ(Label(), "3:4/3:5");
    // Seeking while paused sends nothing to the player. The place is used only when play resumes.
    EXPECT_TRUE(CallsSince(before).empty());
    EXPECT_FALSE(Timer()->isActive());

    window->OnPausePlayClicked();
    // Playback resumes at the last slider place, 184 s, sent as milliseconds.
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"play 184000"}));
    EXPECT_TRUE(TimerRunning());
    Ticks(1);
    EXPECT_EQ(Label(), "0:00/0:00"); // 186 passed the length
    EXPECT_FALSE(Timer()->isActive());
}

TEST_F(PreviewWindowTest, SecondPreviewStopsAndClosesTheFirstBeforeOpening)
{
    SelectSong(kSong);
    window->PreviewSong();
    Ticks(5);

    // The new length applies only to the next open, so the first song's preview keeps its 185 s.
    media->length = 100;
    SelectSong(kOtherSong);
    const std::size_t before = media->calls.size();
    window->PreviewSong();

    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"stop", "close", "open http://media.test/daoxiang.aac",
                                        "play -1"}));
    EXPECT_EQ(windows.LoadWindowCount(), 2);
    EXPECT_EQ(Slider()->Maximum(), 100);
    EXPECT_EQ(window->State().TotalTimeText, "1:40");
    EXPECT_EQ(window->State().PlayPosition, 0);
    EXPECT_EQ(Title(), "周杰伦 - 稻香");
    // Fifty ticks reach 100 s, equal to the length, so the song keeps counting. The next tick
    // reaches 102 s and stops it.
    Ticks(50);
    EXPECT_EQ(Label(), "1:40/1:40");
    Ticks(1);
    EXPECT_EQ(Label(), "0:00/0:00");
}

TEST_F(PreviewWindowTest, FailedOpenLeavesTheLoadingLook)
{
    // First use keeps the form's title; later the previous song's title stays.
    for (bool earlierSong : {false, true}) {
        SCOPED_TRACE(earlierSong);
        if (earlierSong) {
            // The second pass plays a song first, so the open has to succeed again after the first
            // pass set it to fail.
            media->openResult = true;
            SelectSong(kSong);
            window->PreviewSong();
            Ticks(3);
        }
        media->openResult = false;
        SelectSong(kOtherSong);
        const std::size_t messages = desktop.Messages().size();
        const std::size_t before = media->calls.size();
        window->PreviewSong();

        ASSERT_EQ(desktop.Messages().size(), messages + 1);
        EXPECT_EQ(MessageTexts().back(), Gbk("哎呀，播放失败了"));
        EXPECT_EQ(CallsSince(before), (std::vector<std::string>{
                                          "stop", "close", "open http://media.test/daoxiang.aac"}));
        EXPECT_EQ(Label(), "音乐加载中...");
        EXPECT_FALSE(Timer()->isActive());
        EXPECT_TRUE(ShowsDefaultPicture());
        EXPECT_EQ(Title(), earlierSong ? "周杰伦 - 晴天" : "试听歌曲");
    }
    // Neither song carries a picture address, so no picture was ever requested.
    EXPECT_TRUE(pictureRequests.empty());
}

TEST_F(PreviewWindowTest, UnreadableLengthStopsOnTheFirstTick)
{
    // A length of 0 gives "0:0" and a slider maximum of 0. The first tick reaches 2 s, which is
    // past it, and stops the song.
    media->length = 0;
    SelectSong(kSong);
    window->PreviewSong();
    EXPECT_EQ(window->State().TotalTimeText, "0:0");
    EXPECT_EQ(Slider()->Maximum(), 0);
    EXPECT_TRUE(TimerRunning());

    const std::size_t before = media->calls.size();
    Ticks(1);
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"stop", "close"}));
}

TEST_F(PreviewWindowTest, NoAddressShowsTheMessageAndOpensNothing)
{
    const struct {
        const char* what;
        bool select;
        Text aac;
    } rows[] = {
        {"no row selected", false, "http://media.test/a.aac"},
        {"address not resolved", true, ""},
        {"not an aac address", true, "http://media.test/a.mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty list, so the row SelectSong adds is the only one.
        songs.ClearRows();
        SelectSong({"歌", "人", "", row.aac});
        // This case keeps the row but removes the selection, so the window has no song to take its
        // address from.
        if (!row.select)
            songs.SetSelectedRow(kNoRow);
        const std::size_t messages = desktop.Messages().size();
        window->PreviewSong();
        ASSERT_EQ(desktop.Messages().size(), messages + 1);
        EXPECT_EQ(MessageTexts().back(), Gbk("请先获取歌曲地址"));
    }
    // None of the three cases opens the load window or makes any call to the player.
    EXPECT_EQ(windows.LoadWindowCount(), 0);
    EXPECT_TRUE(media->calls.empty());
    EXPECT_TRUE(window->State().PreviewAddress.empty());
}

TEST_F(PreviewWindowTest, ShowsTheArtistPictureOrTheDefault)
{
    // A 30 x 20 picture in which every pixel has the same colour, 10, 200, 30, fully opaque.
    std::vector<unsigned char> rgba(30 * 20 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 10;
        rgba[i + 1] = 200;
        rgba[i + 2] = 30;
        rgba[i + 3] = 255;
    }
    const Bytes png = test::EncodePng(30, 20, 4, rgba);
    const struct {
        const char* what;
        Text address;
        Bytes served;
        int width; // 0: box empty, -1: the default picture
    } rows[] = {
        {"artist picture", "http://img.test/artist.png", png, 30},
        {"no picture address", "", png, -1},
        {"failed download", "http://img.test/missing.jpg", "", 0},
        {"not a picture", "http://img.test/page.html", "<html></html>", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The list is cleared without the lock because AwaitPicture already joined every job, so
        // no job can touch it here.
        pictureRequests.clear();
        pictureBytes = row.served;
        SelectSong({"歌", "人", row.address, "http://media.test/a.aac"});
        window->PreviewSong();
        AwaitPicture();
        // With no picture address nothing is fetched, and the default picture is shown.
        if (row.address.empty()) {
            EXPECT_TRUE(PictureRequests().empty());
            EXPECT_TRUE(ShowsDefaultPicture());
            continue;
        }
        EXPECT_EQ(PictureRequests(), std::vector<Text>{row.address});
        // A failed download and bytes that are not a picture both leave the box empty, not showing
        // the default.
        if (row.width == 0) {
            EXPECT_TRUE(Picture()->IsEmpty());
        } else {
            EXPECT_EQ(Picture()->Picture().size(), QSize(30, 20));
            // The centre pixel must come out as the colour that was encoded.
            EXPECT_EQ(Picture()->Picture().pixelColor(15, 10), QColor(10, 200, 30));
        }
        // Stopping replaces whatever picture was shown with the default.
        window->StopPreview();
        EXPECT_TRUE(ShowsDefaultPicture());
    }
}

// A picture host that is slow to answer holds up nothing: the song plays and the window
// answers with the default picture until the artist's arrives.
TEST_F(PreviewWindowTest, SlowArtistPictureComesWhenItComes)
{
    slowPictureBytes = test::EncodePng(30, 20, 4, std::vector<unsigned char>(30 * 20 * 4, 200));
    SelectSong({"歌", "人", "http://img.test/slow.png", "http://media.test/a.aac"});
    const auto start = std::chrono::steady_clock::now();
    window->PreviewSong();
    // The picture host would hold its answer for up to 5 s, so a start quicker than 2 s shows that
    // the preview did not wait for the picture.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "the preview waited for its picture";
    EXPECT_TRUE(TimerRunning());
    EXPECT_EQ(Title(), "人 - 歌");
    EXPECT_TRUE(ShowsDefaultPicture());
    // The preview only starts the picture job, so the test waits up to 2 s for that job to reach
    // the host.
    ASSERT_TRUE(QTest::qWaitFor([this] { return PictureRequests().size() == 1; }, 2000));

    ReleaseSlowPicture();
    // AwaitPicture is only safe after the release. Without it, the join would wait on the held
    // read.
    AwaitPicture();
    EXPECT_EQ(Picture()->Picture().size(), QSize(30, 20));
}

// A picture that arrives after its preview was stopped, closed or replaced by a newer one
// is dropped: it never shows over what came later.
TEST_F(PreviewWindowTest, LatePictureOfAnEndedPreviewIsDropped)
{
    slowPictureBytes = test::EncodePng(30, 20, 4, std::vector<unsigned char>(30 * 20 * 4, 200));
    // The two pictures differ in size, 30 x 20 against 12 x 10, so the size shown tells which read
    // reached the box.
    pictureBytes = test::EncodePng(12, 10, 4, std::vector<unsigned char>(12 * 10 * 4, 90));
    const struct {
        const char* what;
        std::function<void()> overtake;
        QSize shown; // empty: the default picture
    } rows[] = {
        {"stopped", [this] { window->StopPreview(); }, {}},
        {"closed", [this] { window->close(); }, {}},
        {"a newer preview",
         [this] {
             SelectSong({"新", "人", "http://img.test/new.png", "http://media.test/b.aac"});
             window->PreviewSong();
         },
         QSize(12, 10)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        {
            std::lock_guard lock(pictureMutex);
            // Each pass holds the slow host again, because the previous pass released it.
            slowPictureGoes = false;
        }
        // The window is shown again on each pass, since the "closed" row leaves it hidden.
        window->show();
        SelectSong({"歌", "人", "http://img.test/slow.png", "http://media.test/a.aac"});
        window->PreviewSong();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const std::vector<Text> requests = PictureRequests();
                // Waiting for the slow address to be the latest request ensures the slow read is
                // held at the host before the preview is overtaken.
                return !requests.empty() && requests.back() == "http://img.test/slow.png";
            },
            2000));
        // The preview is overtaken before the slow answer is released, so its picture arrives
        // late.
        row.overtake();
        ReleaseSlowPicture();
        AwaitPicture();
        if (row.shown.isEmpty()) {
            EXPECT_TRUE(ShowsDefaultPicture());
        } else {
            EXPECT_EQ(Picture()->Picture().size(), row.shown);
        }
    }
}

TEST_F(PreviewWindowTest, StopButtonResetsEverything)
{
    SelectSong(kSong);
    window->PreviewSong();
    // Seven ticks leave the song at 14 s before the stop.
    Ticks(7);
    const std::size_t before = media->calls.size();
    QTest::mouseClick(Control<QPushButton>(u"按钮_停止"), Qt::LeftButton);
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"stop", "close"}));
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Slider()->Position(), 0);
    EXPECT_EQ(window->State().PlayPosition, 0);
    EXPECT_EQ(Title(), "周杰伦 - 晴天");
}

// After a stop nothing is open: the button starts the song again instead of counting
// time without sound. Before any preview it does nothing.
TEST_F(PreviewWindowTest, PausePlayAfterAStopRestartsThePreview)
{
    // With no preview yet there is nothing to restart, so the button makes no call to the player
    // and does not start the clock.
    window->OnPausePlayClicked();
    EXPECT_TRUE(media->calls.empty());
    EXPECT_FALSE(Timer()->isActive());

    SelectSong(kSong);
    window->PreviewSong();
    Ticks(4);
    window->StopPreview();
    songs.ClearRows(); // the song is taken from the preview's state, not the list

    const std::size_t before = media->calls.size();
    window->OnPausePlayClicked();
    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"stop", "close", "open http://media.test/qingtian.aac",
                                        "play -1"}));
    EXPECT_TRUE(TimerRunning());
    EXPECT_EQ(Label(), "0:00/0:00");
    // Restarting after a stop does not open the load window a second time.
    EXPECT_EQ(windows.LoadWindowCount(), 1);
}

TEST_F(PreviewWindowTest, PlayerStoppedAtTheEndWhileTheEstimateRuns)
{
    SelectSong(kSong);
    window->PreviewSong();
    Ticks(20);
    media->state = kMediaStopped; // the stream ended early
    // Tick 21 reaches 42 s. The window keeps counting on its own estimate even though the player
    // reports that it has stopped.
    Ticks(1);
    EXPECT_EQ(Label(), "0:42/3:5");
    EXPECT_TRUE(TimerRunning());

    const std::size_t before = media->calls.size();
    window->OnPausePlayClicked(); // not playing: plays from the slider
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"play 42000"}));
    EXPECT_TRUE(TimerRunning());
}

TEST_F(PreviewWindowTest, ClosingTheWindowClosesTheMediaAndKeepsTheState)
{
    SelectSong(kSong);
    window->PreviewSong();
    window->show();
    Ticks(3);
    const std::size_t before = media->calls.size();
    EXPECT_TRUE(window->close());
    // A close sends only close to the player, with no stop. The preview's address and total time
    // stay in its state.
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"close"}));
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(window->State().PreviewAddress, kSong.aac);
    EXPECT_EQ(window->State().TotalTimeText, "3:5");
}

// A stop or close that comes in while the player opens the song wins: the overtaken start
// ends quietly instead of reporting a failure or starting the clock, even when the player's
// late report of that open (a success or a failure) still arrives.
TEST_F(PreviewWindowTest, StopWhileThePlayerWaitsEndsTheStartQuietly)
{
    const struct {
        const char* what;
        bool byClose;
        bool lateReport;
        bool lateResult;
    } rows[] = {
        {"stop during the open", false, false, true},
        {"close during the open", true, false, true},
        {"stop, then the open's success", false, true, true},
        {"close, then the open's failure", true, true, false},
    };
    SelectSong(kSong);
    // Opens are held for every row, so each preview waits until FinishOpen ends it.
    media->holdOpens = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Calls are cleared for each row, so the count of "play -1" below belongs to that row
        // alone.
        media->calls.clear();
        // A player that reports an open after all, though a close overtook it.
        media->keepOpensOnClose = row.lateReport;
        media->openResult = row.lateResult;
        window->show();
        window->PreviewSong();
        ASSERT_TRUE(media->OpenHeld());
        if (row.byClose)
            window->close();
        else
            window->StopPreview();
        // The held open is still reported only when the row lets a late report through. Either
        // way, the window ignores the report.
        EXPECT_EQ(media->FinishOpen(), row.lateReport);
        EXPECT_TRUE(desktop.Messages().empty());
        EXPECT_FALSE(Timer()->isActive());
        EXPECT_EQ(std::count(media->calls.begin(), media->calls.end(), "play -1"), 0);
        EXPECT_EQ(Slider()->Maximum(), 10); // the length never reached the slider
        // The label is checked only after a stop. A close does not reset it.
        if (!row.byClose) {
            EXPECT_EQ(Label(), "0:00/0:00");
        }
    }
}

// The window answers while the player opens the song. 暂停/播放 meanwhile leaves the start
// alone (there is nothing to pause, and the song is starting already), and so does a move of
// the slider; a newer preview takes over from the one that waits.
TEST_F(PreviewWindowTest, ControlsUsedWhileTheSongLoads)
{
    SelectSong(kSong);
    window->show();
    media->holdOpens = true;
    window->PreviewSong();
    // Pause/play and a slider move made during the load must not add an open or a seek.
    window->OnPausePlayClicked();
    window->MoveSliderTo(7);
    EXPECT_EQ(Label(), "音乐加载中...");
    ASSERT_TRUE(media->FinishOpen());
    EXPECT_EQ(std::count(media->calls.begin(), media->calls.end(), "open " + kSong.aac), 1);
    EXPECT_TRUE(TimerRunning());
    // The slider move made during the load is not kept: play starts from 0.
    EXPECT_EQ(window->State().PlayPosition, 0);
    EXPECT_EQ(Label(), "0:00/0:00");

    media->calls.clear();
    // A held open of the first song is started again, then the other song's preview overtakes it
    // before either open is finished.
    window->PreviewSong();
    SelectSong(kOtherSong);
    window->PreviewSong();
    ASSERT_TRUE(media->FinishOpen());
    // Only the open that won the takeover plays.
    EXPECT_EQ(std::count(media->calls.begin(), media->calls.end(), "play -1"), 1);
    EXPECT_EQ(window->State().PreviewAddress, kOtherSong.aac);
    EXPECT_EQ(Title(), "周杰伦 - 稻香");
    EXPECT_TRUE(desktop.Messages().empty());
    EXPECT_TRUE(TimerRunning());
}

// A second 试听歌曲 while the first song opens is no call from inside the first open: the
// start returns while the player works, the second preview stops and closes the first before
// it opens its own song, and only that second song plays.
TEST_F(PreviewWindowTest, SecondPreviewDuringTheOpenTakesOverWithoutReentry)
{
    media->holdOpens = true;
    SelectSong(kSong);
    window->PreviewSong();
    EXPECT_EQ(Label(), "音乐加载中...");
    EXPECT_TRUE(media->OpenHeld());
    // The clock does not start while the open is held.
    EXPECT_FALSE(TimerRunning());

    media->length = 100;
    SelectSong(kOtherSong);
    const std::size_t before = media->calls.size();
    window->PreviewSong();
    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"stop", "close", "open http://media.test/daoxiang.aac"}));
    EXPECT_EQ(Label(), "音乐加载中...");
    ASSERT_TRUE(media->FinishOpen());
    EXPECT_FALSE(media->FinishOpen()); // the first open was dropped, not queued
    // With only one open active at a time, the fake's deepest count of opens stays at 1.
    EXPECT_EQ(media->deepestOpen, 1);
    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"stop", "close", "open http://media.test/daoxiang.aac",
                                        "play -1"}));
    EXPECT_EQ(Slider()->Maximum(), 100);
    EXPECT_EQ(Title(), "周杰伦 - 稻香");
    EXPECT_TRUE(TimerRunning());
    EXPECT_TRUE(desktop.Messages().empty());
}

TEST_F(PreviewWindowTest, AScreenReaderCanNameEveryControl)
{
    // The window is shown before its controls' accessible interfaces are queried.
    window->show();
    const struct {
        const char16_t* control;
        std::string name;
        QAccessible::Role role;
    } rows[] = {
        {u"图片框1", "歌手图片", QAccessible::Graphic},
        {u"滑块条1", "播放位置", QAccessible::Slider},
        {u"透明标签_时间", "0:00/0:00", QAccessible::StaticText},
        {u"媒体播放1", "媒体播放", QAccessible::Client},
        {u"按钮_暂停_播放", "暂停/播放", QAccessible::Button},
        {u"按钮_停止", "停止", QAccessible::Button},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(Control<QWidget>(row.control));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), row.name);
        EXPECT_EQ(face->role(), row.role);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name).toStdString(),
              "试听歌曲");
    // A window (a "frame" on the desktop's accessibility bus), not a client area ("filler"),
    // so a screen reader announces it when the focus moves there.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);

    // The slider's value is the place in the song, as the time label writes it.
    SelectSong(kSong);
    window->PreviewSong();
    // Thirty-three ticks give 66 s, which reads as "1:6".
    Ticks(33);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(Slider());
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "1:6");
    // Where only numbers pass for a value, the description carries the time.
    EXPECT_EQ(slider->text(QAccessible::Description).toStdString(), "1:6");
    ASSERT_NE(slider->valueInterface(), nullptr);
    // The numeric value is the place in seconds, 66, and its maximum is the song's length, 185.
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 66);
    EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 185);
    // Set by a screen reader, it seeks as a move by the user does.
    const std::size_t before = media->calls.size();
    // A value of 100 s seeks to 100000 ms while playing, and the text reads "1:40".
    slider->valueInterface()->setCurrentValue(100);
    EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"play 100000"}));
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "1:40");
    EXPECT_EQ(slider->text(QAccessible::Description).toStdString(), "1:40");
}

// A screen reader hears the title when the song starts, the button's state as it changes,
// and the place in the song with each tick; Escape closes the window as its close box does.
TEST_F(PreviewWindowTest, AScreenReaderHearsTheSongTheStateAndThePlace)
{
    // The event recorder is created before the preview starts, so the title announcement made at
    // the start is caught.
    test::AccessibilityEvents heard;
    window->show();
    SelectSong(kSong);
    window->PreviewSong();
    EXPECT_EQ(heard.Announced(), std::vector<std::string>{"周杰伦 - 晴天"});

    QPushButton* button = Control<QPushButton>(u"按钮_暂停_播放");
    auto described = [&] {
        return QAccessible::queryAccessibleInterface(button)
            ->text(QAccessible::Description)
            .toStdString();
    };
    const struct {
        const char* step;
        std::function<void()> act;
        std::string state;
    } steps[] = {
        {"playing", [] {}, "正在播放"},
        {"paused", [this] { window->OnPausePlayClicked(); }, "已暂停"},
        {"playing again", [this] { window->OnPausePlayClicked(); }, "正在播放"},
        {"stopped", [this] { window->StopPreview(); }, "已暂停"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        heard.Clear();
        step.act();
        EXPECT_EQ(described(), step.state);
        // The first step performs no action, so only its description is checked and no change
        // event is expected.
        if (std::string(step.step) != "playing") {
            bool told = false;
            // The step passes only if the button itself sent a DescriptionChanged carrying the new
            // state text.
            for (const auto& event : heard.OfType(QAccessible::DescriptionChanged))
                told |= event.object == button && event.description.toStdString() == step.state;
            EXPECT_TRUE(told);
        }
    }

    // Pressed from the keyboard, the button says its new state.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The previous step stopped the song, so the preview is started again for the keyboard presses
    // to toggle.
    window->PreviewSong();
    button->setFocus(Qt::TabFocusReason);
    heard.Clear();
    // Two presses pause the song and then resume it, and each new state is announced.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(heard.Announced(), (std::vector<std::string>{"已暂停", "正在播放"}));

    // Each tick tells of the place, as the time label writes it.
    window->PreviewSong();
    heard.Clear();
    Ticks(3);
    std::vector<std::string> places;
    for (const auto& event : heard.OfType(QAccessible::DescriptionChanged))
        if (event.object == Slider())
            places.push_back(event.description.toStdString());
    EXPECT_EQ(places, (std::vector<std::string>{"0:2", "0:4", "0:6"}));

    const std::size_t before = media->calls.size();
    // Escape hides the window and sends the player only close, as the close box does.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(CallsSince(before), std::vector<std::string>{"close"});
}

} // namespace
} // namespace zevo
