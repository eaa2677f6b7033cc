// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview as a desktop sees it over MPRIS 2: a second connection to the private session
// bus plays the desktop, calling methods and reading properties through the bus daemon.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "player/fake_media_player.h"
#include "player/picture_samples.h"
#include "player/position_slider.h"
#include "player/preview_mpris.h"
#include "player/preview_window.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// These are the bus name, object path and interface names of MPRIS 2. kSecond converts seconds
// into the microseconds in which MPRIS gives positions and lengths.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.zevo");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qlonglong kSecond = 1000000;

// Records the PropertiesChanged signals of the player interface.
class ChangeRecorder : public QObject {
    Q_OBJECT

public:
    // Each entry is the changed-properties map of one PropertiesChanged signal. Heard empties the
    // list after each wait.
    std::vector<QVariantMap> changes;

public slots:
    void Record(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // Changes to the root interface are dropped, and the list of invalidated names is ignored,
        // so Heard sees only player values.
        if (interface == kPlayer)
            changes.push_back(changed);
    }
};

// Records the Seeked signals.
class SeekRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<qlonglong> positions;

public slots:
    // Each Seeked place, in microseconds, in the order the signals arrived.
    void Record(qlonglong position) { positions.push_back(position); }
};

class PreviewMprisTest : public ::testing::Test {
protected:
    // When there is no session bus, the test is skipped. Otherwise a second, separately named
    // connection sends every call through the bus daemon. The window takes ownership of the fake
    // player, while media keeps a raw pointer for steering it. The picture fetch returns
    // pictureBytes, which a test may replace before the next PreviewSong.
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        // The connection name "desktop" is the one TearDown passes to disconnectFromBus.
        desktop = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
        ASSERT_TRUE(desktop->isConnected());
        auto player = std::make_unique<test::FakeMediaPlayer>();
        media = player.get();
        window = new PreviewWindow(&owner, context, windows, std::move(player));
        system.httpReadFile = [this](const Text&) { return pictureBytes; };
        // Connecting in SetUp, before any step of a test, lets the recorder catch the first
        // announcements too.
        ASSERT_TRUE(desktop->connect(kService, kPath,
                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("PropertiesChanged"), &recorder,
                                     SLOT(Record(QString, QVariantMap, QStringList))));
    }

    void TearDown() override
    {
        // A skipped SetUp leaves desktop null and no window to delete.
        if (!desktop)
            return;
        // The window owns the fake player it was given, so media dangles from here on.
        delete window;
        desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    void PreviewSong()
    {
        // Each call appends a new row, so a repeated call previews a new song, which gets a new
        // track id.
        const int row = songs.AppendRow({});
        songs.SetCell(row, kColumnName, Gbk("晴天"));
        songs.SetCell(row, kColumnSinger, Gbk("周杰伦"));
        songs.SetCell(row, kColumnAlbum, Gbk("叶惠美"));
        songs.SetCell(row, kColumnRid, "MUSIC_1");
        songs.SetCell(row, kColumnPicture, "http://pictures.test/jay.jpg");
        songs.SetCell(row, kColumnAac, "http://media.test/qingtian.aac");
        songs.SetSelectedRow(row);
        window->show();
        // The row supplies title, singer, album and picture; the 185 s length the tests check
        // comes from the fake player, since a failed open leaves none.
        window->PreviewSong();
        // The picture comes from a worker; the desktop hears of it once it is there.
        system.JoinThreads();
        QCoreApplication::processEvents();
    }

    // Asks the bus daemon, over the desktop connection, whether anyone owns the plain service
    // name.
    bool NameOwned() const { return desktop->interface()->isServiceRegistered(kService).value(); }

    // A call through the bus, waited for with the event loop running, as the service
    // answers from this thread.
    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        // The 5000 ms call timeout falls inside the 6000 ms wait, so a missing answer ends as an
        // error reply rather than a stuck wait.
        QDBusPendingCall pending = desktop->asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
        const QDBusMessage reply = pending.reply();
        // Any error reply fails the test with the bus error text, but the reply is still returned
        // to the caller.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply;
    }

    // Reads one property through org.freedesktop.DBus.Properties.Get. The reply's first argument
    // is a variant around the value, unwrapped here. A reply with no arguments yields an invalid
    // QVariant.
    QVariant Property(const QString& name, const QString& interface = kPlayer)
    {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name});
        if (reply.arguments().isEmpty())
            return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }

    void SetProperty(const QString& name, double value)
    {
        // Set needs the new value wrapped in a D-Bus variant, on the player interface.
        Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    }

    QVariantMap Metadata()
    {
        // Metadata arrives as an a{sv} dictionary, which QtDBus leaves as a QDBusArgument until
        // qdbus_cast turns it into a map.
        return qdbus_cast<QVariantMap>(Property(QStringLiteral("Metadata")).value<QDBusArgument>());
    }

    std::string Status()
    {
        return Property(QStringLiteral("PlaybackStatus")).toString().toStdString();
    }

    // Waits for a PropertiesChanged that gives `name` a value `matches` accepts.
    bool Heard(const QString& name, const std::function<bool(const QVariant&)>& matches)
    {
        // Polls for up to 3 s for any recorded change that gives `name` a value `matches` accepts.
        // The record is cleared either way, so the next wait sees only later signals.
        const bool heard = QTest::qWaitFor(
            [&] {
                for (const QVariantMap& change : recorder.changes)
                    if (change.contains(name) && matches(change.value(name)))
                        return true;
                return false;
            },
            3000);
        recorder.changes.clear();
        return heard;
    }

    bool Heard(const QString& name, const QVariant& expected)
    {
        return Heard(name, [&](const QVariant& value) { return value == expected; });
    }

    // The fake player's most recent call, or empty text when it has not been called at all.
    std::string LastCall() const { return media->calls.empty() ? "" : media->calls.back(); }
    PositionSlider* Slider() const
    {
        return window->findChild<PositionSlider*>(QStringLiteral("滑块条1"));
    }
    std::string Label() const
    {
        return window->findChild<QLabel*>(QStringLiteral("透明标签_时间"))->text().toStdString();
    }

    std::unique_ptr<QDBusConnection> desktop;
    ChangeRecorder recorder;
    test::FakeSystem system;
    test::FakeDesktop shown;
    SongListStore songs;
    test::FakeWindows windows;
    SaveFolder saveFolder{FindSettingsLocation(system)};
    AppContext context{system, shown, songs, saveFolder, {}, {}, {}};
    QWidget owner;
    PreviewWindow* window = nullptr;
    test::FakeMediaPlayer* media = nullptr;
    // A 4 x 4 red and blue JPEG that the fake fetch returns as the song's picture. The metadata
    // test compares the art file with it byte for byte.
    Bytes pictureBytes = test::EncodeJpeg(4, 4, 3, test::TwoColourRgb(4, 4));
};

TEST_F(PreviewMprisTest, HoldsTheNameOnlyWhileTheWindowIsOpen)
{
    // The service belongs to the shown window: there is no name before show, none after close, and
    // it comes back with the next show.
    EXPECT_FALSE(NameOwned());
    window->show();
    EXPECT_TRUE(NameOwned());
    EXPECT_EQ(Property(QStringLiteral("Identity"), kRoot).toString().toStdString(), "zevo");
    EXPECT_EQ(Property(QStringLiteral("DesktopEntry"), kRoot).toString().toStdString(), "zevo");
    EXPECT_TRUE(Property(QStringLiteral("CanRaise"), kRoot).toBool());
    EXPECT_TRUE(Property(QStringLiteral("CanControl")).toBool());
    EXPECT_TRUE(Property(QStringLiteral("CanSeek")).toBool());
    // Nothing has been previewed yet, so the status is Stopped.
    EXPECT_EQ(Status(), "Stopped");

    window->close();
    EXPECT_FALSE(NameOwned());
    window->show(); // "试听歌曲" again
    EXPECT_TRUE(NameOwned());
}

TEST_F(PreviewMprisTest, MethodsDoWhatTheButtonsAndTheSliderDo)
{
    PreviewSong();
    ASSERT_TRUE(NameOwned());
    EXPECT_EQ(Status(), "Playing");
    // Ten ticks move the window's estimate to slider place 20, at two seconds a tick. The fake
    // player meanwhile reports 21.4 s, and Position must give that, as 21400000 µs.
    for (int i = 0; i < 10; ++i)
        window->OnTimerTick();
    // Playing, the place is the player's own at the moment asked, not the 2 s estimate.
    media->positionMs = 21400;
    EXPECT_EQ(Property(QStringLiteral("Position")).toLongLong(), 21400000);
    EXPECT_EQ(Slider()->Position(), 20);

    Call(kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(LastCall(), "pause");
    EXPECT_EQ(Status(), "Paused");
    // Paused, it is the slider's place, where playing resumes.
    EXPECT_EQ(Property(QStringLiteral("Position")).toLongLong(), 20 * kSecond);
    const std::size_t calls = media->calls.size();
    Call(kPlayer, QStringLiteral("Pause")); // already paused: nothing
    EXPECT_EQ(media->calls.size(), calls);

    // Seeking while paused shows the place at once, as the slider does.
    Call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong{30 * kSecond})});
    // A relative Seek of +30 s from the paused place of 20 lands on 50. The label shows it as 0:50
    // of the 185 s length, written 3:5.
    EXPECT_EQ(Slider()->Position(), 50);
    EXPECT_EQ(Label(), "0:50/3:5");
    EXPECT_EQ(Property(QStringLiteral("Position")).toLongLong(), 50 * kSecond);
    // A Seek of -100 s from 50 would go below zero, so the place stops at 0.
    Call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong{-100 * kSecond})});
    EXPECT_EQ(Slider()->Position(), 0);
    // Past the end is the next track, and there is none: nothing moves.
    Call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong{186 * kSecond})});
    EXPECT_EQ(Slider()->Position(), 0);

    Call(kPlayer, QStringLiteral("Play"));
    // Play resumes from the slider's place, handed to the player in milliseconds, so 0 s gives
    // "play 0".
    EXPECT_EQ(LastCall(), "play 0");
    EXPECT_EQ(Status(), "Playing");
    Call(kPlayer, QStringLiteral("Play")); // already playing: nothing
    EXPECT_EQ(LastCall(), "play 0");

    const QDBusObjectPath track =
        qdbus_cast<QDBusObjectPath>(Metadata().value(QStringLiteral("mpris:trackid")));
    // SetPosition takes the current track's id and an absolute place; 100 s reaches the player as
    // 100000 ms.
    Call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(track), QVariant::fromValue(qlonglong{100 * kSecond})});
    EXPECT_EQ(LastCall(), "play 100000");
    EXPECT_EQ(window->State().PlayPosition, 100);
    // Another track's id, or a place past the end, is ignored.
    Call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(
              QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/zevo/track/999"))),
          QVariant::fromValue(qlonglong{10 * kSecond})});
    Call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(track), QVariant::fromValue(qlonglong{186 * kSecond})});
    // Neither ignored call moved the place from 100 s.
    EXPECT_EQ(window->State().PlayPosition, 100);

    // PlayPause toggles: it pauses while playing, then resumes at the kept 100 s.
    Call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(LastCall(), "pause");
    Call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(LastCall(), "play 100000");

    Call(kPlayer, QStringLiteral("Stop"));
    // Stop closes the media and clears the time label and the reported place.
    EXPECT_EQ(LastCall(), "close");
    EXPECT_EQ(Label(), "0:00/0:00");
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(Property(QStringLiteral("Position")).toLongLong(), 0);
}

TEST_F(PreviewMprisTest, MetadataComesFromTheRowAndThePlayer)
{
    PreviewSong();
    const QVariantMap metadata = Metadata();
    // The row holds GBK text, while MPRIS carries Unicode, so the title comes back as the original
    // characters.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString().toStdString(), "晴天");
    // xesam:artist is a list of strings, here with the single singer.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("周杰伦")});
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:album")).toString().toStdString(), "叶惠美");
    // The fake player's 185 s length, given in microseconds.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 185 * kSecond);
    // Paths under /org/mpris are reserved to MPRIS itself.
    const QString trackId =
        qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path();
    EXPECT_TRUE(trackId.startsWith(QStringLiteral("/io/github/zevo/track/")))
        << trackId.toStdString();

    // The picture is a private copy, byte for byte what the service sent.
    const QUrl art(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile());
    QFile copy(art.toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), pictureBytes);
    // Masking with the group and other read bits leaves nothing, so only the owner may read the
    // copy.
    EXPECT_EQ(QFile(art.toLocalFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions{});

    // The next song: new track id, its own picture; the old copy is gone.
    const QVariant firstTrack = metadata.value(QStringLiteral("mpris:trackid"));
    // A 2 x 2 grey PNG, so the second picture differs from the first in format and in bytes.
    pictureBytes = test::EncodePng(2, 2, 1, {0, 255, 255, 0});
    PreviewSong();
    const QVariantMap next = Metadata();
    EXPECT_NE(qdbus_cast<QDBusObjectPath>(next.value(QStringLiteral("mpris:trackid"))),
              qdbus_cast<QDBusObjectPath>(firstTrack));
    // Previewing the next song removed the first song's art file.
    EXPECT_FALSE(QFile::exists(art.toLocalFile()));
    QFile second(QUrl(next.value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll().toStdString(), pictureBytes);

    // A song that does not open has no length yet.
    media->openResult = false;
    PreviewSong();
    EXPECT_FALSE(Metadata().contains(QStringLiteral("mpris:length")));
}

TEST_F(PreviewMprisTest, TheDesktopHearsWhatChanged)
{
    window->show();
    PreviewSong();
    // Only a Metadata change carrying both the new title and the 185 s length matches.
    EXPECT_TRUE(Heard(QStringLiteral("Metadata"), [](const QVariant& value) {
        const auto metadata = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return metadata.value(QStringLiteral("xesam:title")).toString() == QStringLiteral("晴天")
               && metadata.value(QStringLiteral("mpris:length")).toLongLong() == 185 * kSecond;
    }));

    // Each status the pause button, the play button and StopPreview leave must reach the desktop
    // as its own PropertiesChanged.
    window->OnPausePlayClicked();
    EXPECT_TRUE(Heard(QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")));
    window->OnPausePlayClicked();
    EXPECT_TRUE(Heard(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));
    window->StopPreview();
    EXPECT_TRUE(Heard(QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")));
}

// The position moves on by itself while playing: it is never announced as a change, only
// its jumps are, by Seeked.
TEST_F(PreviewMprisTest, ThePositionIsNeverAnnouncedAsAChange)
{
    SeekRecorder seeks;
    ASSERT_TRUE(desktop->connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &seeks,
                                 SLOT(Record(qlonglong))));
    PreviewSong();
    // Three ticks, with the player 2 s further on each time, are ordinary progress.
    for (int i = 0; i < 3; ++i) {
        media->positionMs += 2000;
        window->OnTimerTick();
    }
    // Moving the slider is a jump, which Seeked announces with the new place: 40 s, as 40000000
    // µs.
    window->MoveSliderTo(40);
    // This gives a stray Position change half a second to arrive before the record is checked.
    QTest::qWait(500);
    for (const QVariantMap& change : recorder.changes)
        EXPECT_FALSE(change.contains(QStringLiteral("Position")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seeks.positions.empty(); }, 3000));
    EXPECT_EQ(seeks.positions.back(), 40 * kSecond);
}

TEST_F(PreviewMprisTest, VolumeIsThePlayersAndRateIsNormal)
{
    PreviewSong();
    // Before any Set, the volume is the fake player's 1.0.
    EXPECT_EQ(Property(QStringLiteral("Volume")).toDouble(), 1.0);
    const struct {
        double set;
        double volume;
    } volumes[] = {{0.5, 0.5}, {0.0, 0.0}, {-0.3, 0.0}, {1.7, 1.0}, {0.25, 0.25}};
    for (const auto& row : volumes) {
        SCOPED_TRACE(row.set);
        // Cleared on every round, so the check after the loop can only see the announcement of the
        // last Set, 0.25.
        recorder.changes.clear();
        SetProperty(QStringLiteral("Volume"), row.set);
        EXPECT_EQ(media->volume, row.volume);
        EXPECT_EQ(Property(QStringLiteral("Volume")).toDouble(), row.volume);
    }
    EXPECT_TRUE(Heard(QStringLiteral("Volume"), QVariant(0.25)));

    // The rate is fixed at 1: the minimum and maximum are both 1, other rates leave it unchanged,
    // and 0 acts as Pause.
    EXPECT_EQ(Property(QStringLiteral("MinimumRate")).toDouble(), 1.0);
    EXPECT_EQ(Property(QStringLiteral("MaximumRate")).toDouble(), 1.0);
    SetProperty(QStringLiteral("Rate"), 1.0);
    SetProperty(QStringLiteral("Rate"), 2.0); // not played: ignored
    EXPECT_EQ(Property(QStringLiteral("Rate")).toDouble(), 1.0);
    EXPECT_EQ(Status(), "Playing");
    SetProperty(QStringLiteral("Rate"), 0.0); // as Pause
    EXPECT_EQ(Status(), "Paused");
    EXPECT_EQ(LastCall(), "pause");
}

// Stopped, a new place is kept for the next start of the song.
TEST_F(PreviewMprisTest, APlaceSetWhileStoppedIsWhereTheNextPlayStarts)
{
    PreviewSong();
    const QDBusObjectPath track =
        qdbus_cast<QDBusObjectPath>(Metadata().value(QStringLiteral("mpris:trackid")));
    Call(kPlayer, QStringLiteral("Stop"));
    ASSERT_EQ(Status(), "Stopped");
    // While stopped, SetPosition only keeps the place: both Position and the label already show 40
    // s.
    Call(kPlayer, QStringLiteral("SetPosition"),
         {QVariant::fromValue(track), QVariant::fromValue(qlonglong{40 * kSecond})});
    EXPECT_EQ(Property(QStringLiteral("Position")).toLongLong(), 40 * kSecond);
    EXPECT_EQ(Label(), "0:40/3:5");

    Call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(Status(), "Playing");
    // The kept place starts the player at 40000 ms.
    EXPECT_EQ(LastCall(), "play 40000");
    EXPECT_EQ(Slider()->Position(), 40);
    EXPECT_EQ(Label(), "0:40/3:5");
    window->OnTimerTick();
    // One tick adds the window's 2 s step to the label.
    EXPECT_EQ(Label(), "0:42/3:5");

    // After a stop the song starts from its beginning again.
    Call(kPlayer, QStringLiteral("Stop"));
    Call(kPlayer, QStringLiteral("Play"));
    // The second stop leaves no kept place, so the player gets -1 instead of a place, and the
    // label is reset.
    EXPECT_EQ(LastCall(), "play -1");
    EXPECT_EQ(Label(), "0:00/0:00");
}

// The player reached the end before the window's estimate: the desktop is told Playing, and
// Pause and PlayPause must pause what it sees playing.
TEST_F(PreviewMprisTest, PauseStopsAPreviewWhoseSoundEndedEarly)
{
    PreviewSong();
    window->OnTimerTick();
    // The fake now reports stopped while the window still counts, so the desktop still reads
    // Playing.
    media->state = kMediaStopped; // the end of the media
    ASSERT_EQ(Status(), "Playing");
    Call(kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(Status(), "Paused");
    // Pause also stops the window's clock, not only the status it reports.
    EXPECT_FALSE(window->IsCounting());
    Call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(Status(), "Playing");
    // Resuming seeks to the 2 s the single tick reached, given as 2000 ms.
    EXPECT_EQ(LastCall(), "play 2000");
    // The sound ends early a second time. Because the desktop sees Playing, PlayPause must pause
    // rather than play.
    media->state = kMediaStopped;
    Call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_EQ(Status(), "Paused");
}

TEST_F(PreviewMprisTest, RaiseBringsTheWindowBack)
{
    window->show();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    // Raise on the root interface restores the minimized window and keeps it visible.
    Call(kRoot, QStringLiteral("Raise"));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PreviewMprisTest, ASecondZevoTakesANameOfItsOwn)
{
    // Another program already holds the plain name.
    ASSERT_TRUE(desktop->interface()->registerService(kService).isValid());
    window->show();
    // What a client on the bus sees: the window under a name of its own beside the plain one.
    const QStringList names = desktop->interface()->registeredServiceNames().value();
    // Exactly one registered name must start with the plain name followed by ".instance".
    const auto own = std::count_if(names.begin(), names.end(), [](const QString& name) {
        return name.startsWith(kService + QStringLiteral(".instance"));
    });
    EXPECT_EQ(own, 1) << names.join(QLatin1Char(' ')).toStdString();
    // Releases the plain name so the next test finds it free.
    desktop->interface()->unregisterService(kService);
}

} // namespace
} // namespace zevo

#include "preview_mpris_test.moc"
