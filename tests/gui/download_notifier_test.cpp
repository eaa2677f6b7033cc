// Notifications of ended downloads, sent to a fake notification service on the private
// session bus the tests run in.

#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "files/song_file_names.h"
#include "gui/download_notifier.h"
#include "gui/song_list_model.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

struct Notification {
    std::string appName;
    std::string summary;
    std::string body;
};

// org.freedesktop.Notifications as a desktop runs it, recording what it is asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<Notification> shown;

public slots:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int)
    {
        shown.push_back({appName.toStdString(), summary.toStdString(), body.toStdString()});
        return static_cast<uint>(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

const QString kName = QStringLiteral("org.freedesktop.Notifications");

class DownloadNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        for (const char* name : {"晴天", "稻香", "A&B <live>"}) {
            const int row = songs.AppendRow();
            songs.SetCell(row, kColumnName, Gbk(name));
            songs.SetCell(row, kColumnMp3OrStatus, "http://files.test/a.mp3");
        }
        model = std::make_unique<SongListModel>(songs);
        notifier = std::make_unique<DownloadNotifier>(*model, [this] { return active; });
    }

    void TearDown() override
    {
        if (desktop) {
            desktop->unregisterService(kName);
            desktop.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        }
    }

    // The desktop's notification service, on a connection of its own.
    void StartService()
    {
        desktop = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
        ASSERT_TRUE(desktop->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop->registerService(kName));
    }

    void SetStatus(int row, const Text& status)
    {
        songs.SetCell(row, kColumnMp3OrStatus, status);
        QCoreApplication::processEvents(); // the model's sync
    }

    // Waits past the gathering time for what the service got.
    const std::vector<Notification>& Shown()
    {
        QTest::qWait(DownloadNotifier::kGatherMs + 300);
        (void)QTest::qWaitFor([this] { return !service.shown.empty(); }, 2000);
        return service.shown;
    }

    FakeNotificationService service;
    std::unique_ptr<QDBusConnection> desktop;
    SongListStore songs;
    std::unique_ptr<SongListModel> model;
    std::unique_ptr<DownloadNotifier> notifier;
    bool active = false;
};

TEST_F(DownloadNotifierTest, EachOutcomeInTheRowsOwnWords)
{
    StartService();
    const Text* outcomes[] = {&StatusDownloaded(), &StatusRenameByHand(), &StatusDownloadFailed()};
    for (const Text* outcome : outcomes) {
        SCOPED_TRACE(GbkToUtf8(*outcome));
        service.shown.clear();
        SetStatus(0, StatusDownloading());
        SetStatus(0, *outcome);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(service.shown[0].appName, "zevo");
        EXPECT_EQ(service.shown[0].summary, GbkToUtf8(*outcome));
        EXPECT_EQ(service.shown[0].body, "晴天");
    }
}

TEST_F(DownloadNotifierTest, DownloadsEndingTogetherMakeOneNotification)
{
    StartService();
    SetStatus(0, StatusDownloaded());
    SetStatus(1, StatusDownloadFailed());
    SetStatus(2, StatusDownloaded());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "芷檀音乐");
    EXPECT_EQ(service.shown[0].body,
              "晴天：下载成功\n稻香：下载失败\nA&amp;B &lt;live&gt;：下载成功");

    // The same outcome for all: it is the summary, the songs are the body.
    service.shown.clear();
    SetStatus(0, "http://files.test/a.mp3");
    SetStatus(1, "http://files.test/b.mp3");
    SetStatus(0, StatusDownloaded());
    SetStatus(1, StatusDownloaded());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "下载成功");
    EXPECT_EQ(service.shown[0].body, "晴天\n稻香");
}

TEST_F(DownloadNotifierTest, NothingWhileTheWindowIsActiveOrForANewList)
{
    StartService();
    active = true;
    SetStatus(0, StatusDownloaded());
    active = false;
    // A search fills a new list, some rows reading an outcome from the start: nothing ended.
    songs.ClearRows();
    const int row = songs.AppendRow();
    songs.SetCell(row, kColumnMp3OrStatus, StatusDownloaded());
    QCoreApplication::processEvents();
    // Rows already at an outcome that change otherwise say nothing either.
    songs.SetCell(row, kColumnName, Gbk("晴天"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DownloadNotifierTest, NoServiceNoNotificationAndNoWait)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kName).value());
    QElapsedTimer clock;
    clock.start();
    SetStatus(0, StatusDownloaded());
    QTest::qWait(DownloadNotifier::kGatherMs + 300);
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
    EXPECT_TRUE(LoadDownloadNotifications(ReadSettingsFile(system))) << "on without a settings file";
    const std::pair<Text, bool> values[] = {
        {"0", false}, {"off", false}, {"False", false}, {"NO", false}, {"1", true}, {"yes", true},
    };
    for (const auto& [value, on] : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteIniValue(SettingsPath(system).Native(), "notify", "downloads", value));
        EXPECT_EQ(LoadDownloadNotifications(ReadSettingsFile(system)), on);
    }
}

} // namespace
} // namespace zevo

#include "download_notifier_test.moc"
