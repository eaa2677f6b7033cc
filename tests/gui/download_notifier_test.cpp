// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Notifications of ended downloads, sent to a fake notification service on the private
// session bus the tests run in.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/save_folder.h"
#include "fake_notification_service.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "gui/download_notifier.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

using test::FakeNotificationService;
using test::Notification;

// Short, so the tests do not wait out the program's gathering time; downloads that end
// together end here without the loop turning in between.
constexpr std::chrono::milliseconds kTestGather{20};

// What a download of `name` by `singer` came to, as the download routine hands it on.
SongDownloadResult Ended(SongDownloadOutcome outcome, const char* name, const char* singer)
{
    SongDownloadResult result;
    result.outcome = outcome;
    result.songName = Gbk(name);
    result.singer = Gbk(singer);
    return result;
}

class DownloadNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        notifier = std::make_unique<DownloadNotifier>(
            [this] { return active; }, QStringLiteral("file:///opt/zevo/zevo.png"), kTestGather);
    }

    void StartService() { ASSERT_TRUE(service.Start()); }

    // Waits past the gathering time for what the service got.
    const std::vector<Notification>& Shown()
    {
        QTest::qWait(static_cast<int>(kTestGather.count()) + 100);
        (void)QTest::qWaitFor([this] { return !service.shown.empty(); }, 2000);
        return service.shown;
    }

    FakeNotificationService service;
    std::unique_ptr<DownloadNotifier> notifier;
    bool active = false;
};

std::string Category(const Notification& notification)
{
    return notification.hints.value(QStringLiteral("category")).toString().toStdString();
}

TEST_F(DownloadNotifierTest, EachOutcomeInTheRowsOwnWords)
{
    StartService();
    const struct {
        SongDownloadOutcome ended;
        const Text* outcome;
        std::string category;
    } rows[] = {
        {SongDownloadOutcome::Downloaded, &StatusDownloaded(), "transfer.complete"},
        // the song is there, under its rid
        {SongDownloadOutcome::RenameByHand, &StatusRenameByHand(), "transfer.complete"},
        {SongDownloadOutcome::Failed, &StatusDownloadFailed(), "transfer.error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(GbkToUtf8(*row.outcome));
        service.shown.clear();
        notifier->DownloadEnded(Ended(row.ended, "晴天", "周杰伦"));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(service.shown[0].appName, "zevo");
        EXPECT_EQ(service.shown[0].appIcon, "file:///opt/zevo/zevo.png");
        EXPECT_EQ(service.shown[0].summary, GbkToUtf8(*row.outcome));
        EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天");
        EXPECT_EQ(Category(service.shown[0]), row.category);
        EXPECT_EQ(
            service.shown[0].hints.value(QStringLiteral("desktop-entry")).toString().toStdString(),
            "zevo");
    }
}

// The icon is the file beside the program where there is one (a portable folder knows no
// icon theme), else the theme's name.
TEST(NotificationIconTest, TheFileBesideTheProgramElseTheThemesName)
{
    test::ScratchFolder folder("zevo-icon-");
    const FilePath programDirectory(folder.Path() + "/程序 dir");
    ASSERT_TRUE(std::filesystem::create_directory(programDirectory.Native()));
    EXPECT_EQ(NotificationIcon(programDirectory).toStdString(), "zevo");
    EXPECT_EQ(NotificationIcon(FilePath()).toStdString(), "zevo");
    // A folder of that name is no icon.
    ASSERT_TRUE(std::filesystem::create_directory(programDirectory.Native() + "/zevo.png"));
    EXPECT_EQ(NotificationIcon(programDirectory).toStdString(), "zevo");
    std::filesystem::remove(programDirectory.Native() + "/zevo.png");

    test::WriteFileBytes(programDirectory.Native() + "/zevo.png", "\x89PNG");
    const QUrl icon(NotificationIcon(programDirectory), QUrl::StrictMode);
    ASSERT_TRUE(icon.isLocalFile()) << icon.toString().toStdString();
    EXPECT_EQ(icon.toLocalFile().toStdString(), programDirectory.Native() + "/zevo.png");
}

TEST_F(DownloadNotifierTest, DownloadsEndingTogetherMakeOneNotification)
{
    StartService();
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "晴天", "周杰伦"));
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Failed, "稻香", "周杰伦"));
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "A&B <live>", ""));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "芷檀音乐");
    EXPECT_EQ(service.shown[0].body,
              "周杰伦 - 晴天：下载成功\n周杰伦 - 稻香：下载失败\nA&amp;B &lt;live&gt;：下载成功");
    // A failure among them makes the batch a failed transfer.
    EXPECT_EQ(Category(service.shown[0]), "transfer.error");

    // The same outcome for all: it is the summary, the songs are the body.
    service.shown.clear();
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "晴天", "周杰伦"));
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "稻香", "周杰伦"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "下载成功");
    EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天\n周杰伦 - 稻香");
    EXPECT_EQ(Category(service.shown[0]), "transfer.complete");
}

TEST_F(DownloadNotifierTest, NothingWhileTheWindowIsActiveOrForADownloadOfNothing)
{
    StartService();
    active = true;
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "晴天", "周杰伦"));
    active = false;
    // Downloads that downloaded nothing (the song was there, the row had no address) and
    // left their rows as they were: nothing ended.
    notifier->DownloadEnded(Ended(SongDownloadOutcome::AlreadyThere, "晴天", "周杰伦"));
    notifier->DownloadEnded(Ended(SongDownloadOutcome::NoAddress, "稻香", "周杰伦"));
    EXPECT_TRUE(Shown().empty());
}

// A song that someone else stored while this download transferred it: the row reads
// "下载成功", and so does the notification.
TEST_F(DownloadNotifierTest, ASongStoredMeanwhileEndsAsDownloaded)
{
    StartService();
    SongDownloadResult taken = Ended(SongDownloadOutcome::AlreadyThere, "晴天", "周杰伦");
    taken.transferred = true;
    notifier->DownloadEnded(taken);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, GbkToUtf8(StatusDownloaded()));
    EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天");
}

// The program's own gathering time: downloads ending within a second of each other share
// one notification.
TEST_F(DownloadNotifierTest, TheProgramGathersWhatEndsWithinASecond)
{
    StartService();
    DownloadNotifier program([] { return false; }, QStringLiteral("zevo"));
    program.DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "晴天", "周杰伦"));
    QTest::qWait(300);
    EXPECT_TRUE(service.shown.empty()) << "sent before the gathering time was over";
    program.DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "稻香", "周杰伦"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !service.shown.empty(); }, 3000));
    QTest::qWait(100);
    ASSERT_EQ(service.shown.size(), 1u);
    EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天\n周杰伦 - 稻香");
}

TEST_F(DownloadNotifierTest, NoServiceNoNotificationAndNoWait)
{
    ASSERT_FALSE(QDBusConnection::sessionBus()
                     .interface()
                     ->isServiceRegistered(FakeNotificationService::Name())
                     .value());
    QElapsedTimer clock;
    clock.start();
    notifier->DownloadEnded(Ended(SongDownloadOutcome::Downloaded, "晴天", "周杰伦"));
    QTest::qWait(static_cast<int>(kTestGather.count()) + 300);
    // Sending with nobody to answer must not hold up the GUI thread (a blocking call would
    // wait for the bus's 25 s timeout).
    EXPECT_LT(clock.elapsed(), 10000);
    StartService();
    EXPECT_TRUE(Shown().empty()) << "the lost notification is not sent later";
}

TEST_F(DownloadNotifierTest, SettingTurnsNotificationsOff)
{
    test::FakeSystem system;
    test::FakeDesktop desktop;
    const FilePath settings = FindSettingsLocation(system).file;
    EXPECT_TRUE(LoadDownloadNotifications(ReadIniFile(settings))) << "on without a settings file";
    const std::pair<Text, bool> values[] = {
        {"0", false}, {"off", false}, {"False", false}, {"NO", false}, {"1", true}, {"yes", true},
    };
    for (const auto& [value, on] : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteIniValue(settings, "notify", "downloads", value));
        EXPECT_EQ(LoadDownloadNotifications(ReadIniFile(settings)), on);
    }
}

} // namespace
} // namespace zevo
