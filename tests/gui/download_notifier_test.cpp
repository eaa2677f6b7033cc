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
#include "core/song_list_store.h"
#include "files/song_file_names.h"
#include "gui/download_notifier.h"
#include "gui/song_list_model.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

struct Notification {
    std::string appName;
    std::string appIcon;
    std::string summary;
    std::string body;
    QVariantMap hints;
};

// org.freedesktop.Notifications as a desktop runs it, recording what it is asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<Notification> shown;

public slots:
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        shown.push_back({appName.toStdString(), appIcon.toStdString(), summary.toStdString(),
                         body.toStdString(), hints});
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
        const std::pair<const char*, const char*> rows[] = {
            {"晴天", "周杰伦"}, {"稻香", "周杰伦"}, {"A&B <live>", ""}};
        for (const auto& [name, singer] : rows) {
            const int row = songs.AppendRow();
            songs.SetCell(row, kColumnName, Gbk(name));
            songs.SetCell(row, kColumnSinger, Gbk(singer));
            songs.SetCell(row, kColumnMp3OrStatus, "http://files.test/a.mp3");
        }
        model = std::make_unique<SongListModel>(songs);
        notifier = std::make_unique<DownloadNotifier>(*model, [this] { return active; },
                                                      QStringLiteral("file:///opt/zevo/zevo.png"));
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

std::string Category(const Notification& notification)
{
    return notification.hints.value(QStringLiteral("category")).toString().toStdString();
}

TEST_F(DownloadNotifierTest, EachOutcomeInTheRowsOwnWords)
{
    StartService();
    const struct {
        const Text* outcome;
        std::string category;
    } rows[] = {
        {&StatusDownloaded(), "transfer.complete"},
        {&StatusRenameByHand(), "transfer.complete"}, // the song is there, under its rid
        {&StatusDownloadFailed(), "transfer.error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(GbkToUtf8(*row.outcome));
        service.shown.clear();
        SetStatus(0, StatusDownloading());
        SetStatus(0, *row.outcome);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(service.shown[0].appName, "zevo");
        EXPECT_EQ(service.shown[0].appIcon, "file:///opt/zevo/zevo.png");
        EXPECT_EQ(service.shown[0].summary, GbkToUtf8(*row.outcome));
        EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天");
        EXPECT_EQ(Category(service.shown[0]), row.category);
        EXPECT_EQ(service.shown[0].hints.value(QStringLiteral("desktop-entry")).toString().toStdString(),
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
    SetStatus(0, StatusDownloaded());
    SetStatus(1, StatusDownloadFailed());
    SetStatus(2, StatusDownloaded());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "芷檀音乐");
    EXPECT_EQ(service.shown[0].body,
              "周杰伦 - 晴天：下载成功\n周杰伦 - 稻香：下载失败\nA&amp;B &lt;live&gt;：下载成功");
    // A failure among them makes the batch a failed transfer.
    EXPECT_EQ(Category(service.shown[0]), "transfer.error");

    // The same outcome for all: it is the summary, the songs are the body.
    service.shown.clear();
    SetStatus(0, "http://files.test/a.mp3");
    SetStatus(1, "http://files.test/b.mp3");
    SetStatus(0, StatusDownloaded());
    SetStatus(1, StatusDownloaded());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "下载成功");
    EXPECT_EQ(service.shown[0].body, "周杰伦 - 晴天\n周杰伦 - 稻香");
    EXPECT_EQ(Category(service.shown[0]), "transfer.complete");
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

#include "download_notifier_test.moc"
