// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Notifications of ended downloads as dunst, a real notification server, takes them: it
// finds the program's icon file, and reads the category and the "singer - name" body. dunst
// runs on an X server of its own (Xvfb) on the private session bus the tests run in.

#include <memory>
#include <string>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "files/song_download.h"
#include "files/song_file_names.h"
#include "gui/download_notifier.h"
#include "support/test_files.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// The well-known bus name a notification server takes; whoever owns it receives the notifications,
// so its owner is how the test tells whether a server runs.
const QString kName = QStringLiteral("org.freedesktop.Notifications");

// Used twice: before starting dunst, to skip when another server already holds the name, and as
// the wait condition that dunst is up.
bool NameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName).value();
}

std::string Dunstctl(const QStringList& arguments)
{
    // Runs dunstctl and returns only its standard output, or what it wrote before being killed
    // after 5 s; a failed start gives an empty string.
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput().toStdString();
}

// SetUp skips unless there is a session bus, all three programs are found and the name is free,
// then starts Xvfb before dunst, which needs its display; TearDown ends both.
class DunstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        for (const char* program : {"dunst", "dunstctl", "Xvfb"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        if (NameOwned())
            GTEST_SKIP() << "another notification server runs on this bus";

        // Xvfb writes the display it took to the descriptor given.
        xServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // With -displayfd 1, Xvfb prints the display number it chose as one line on its standard
        // output; a line "99" becomes the display ":99".
        ASSERT_TRUE(QTest::qWaitFor([&] { return xServer.canReadLine(); }, 10000)) << "no X server";
        const QString display =
            QStringLiteral(":") + QString::fromLatin1(xServer.readLine()).trimmed();

        // dunst with its defaults, not the user's configuration.
        test::WriteFileBytes(folder.Path() + "/dunstrc", "");
        // dunst inherits the test's environment, session bus address included, with DISPLAY
        // pointed at the private X server.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        dunst.setProcessEnvironment(environment);
        dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"),
                                              QString::fromStdString(folder.Path() + "/dunstrc")});
        // dunst counts as ready once it owns the notification name on the bus.
        ASSERT_TRUE(QTest::qWaitFor(NameOwned, 10000)) << "dunst did not start";
    }

    void TearDown() override
    {
        notifier.reset();
        for (QProcess* process : {&dunst, &xServer}) {
            // Asks each process to end, waits up to 5 s, then kills it; the last wait reaps the
            // killed one.
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished();
        }
    }

    // The notification dunst took last, once closed (dunst lists only closed ones).
    QJsonObject Taken()
    {
        QJsonObject taken;
        (void)QTest::qWaitFor(
            [&] {
                // Closing every shown notification moves it into the history, and only then does
                // it appear there.
                Dunstctl({QStringLiteral("close-all")});
                // dunstctl history nests the entries as data[0]; a missing level yields an empty
                // array, so the wait simply retries until 5 s pass, leaving taken empty.
                const QJsonArray history =
                    QJsonDocument::fromJson(
                        QByteArray::fromStdString(Dunstctl({QStringLiteral("history")})))
                        .object()
                        .value(QStringLiteral("data"))
                        .toArray()
                        .at(0)
                        .toArray();
                if (history.isEmpty())
                    return false;
                taken = history.at(0).toObject();
                return true;
            },
            5000);
        return taken;
    }

    // Each field of a history entry is an object holding its value under "data"; a missing field
    // gives an empty string.
    static std::string Field(const QJsonObject& notification, const char* name)
    {
        return notification.value(QString::fromLatin1(name))
            .toObject()
            .value(QStringLiteral("data"))
            .toString()
            .toStdString();
    }

    test::ScratchFolder folder{"zevo-dunst-"};
    QProcess xServer;
    QProcess dunst;
    std::unique_ptr<DownloadNotifier> notifier;
};

TEST_F(DunstTest, ShowsTheIconFileTheCategoryAndTheSinger)
{
    // A portable folder: the icon file beside the program, no icon theme that knows zevo.
    test::WriteFileBytes(folder.Path() + "/zevo.png", test::ReadFileBytes(ZEVO_ICON_FILE));
    // The notifier gathers ended downloads for this long before sending; the test waits this plus
    // 200 ms, 220 ms in all, before asking dunst.
    constexpr std::chrono::milliseconds gather{20};
    notifier = std::make_unique<DownloadNotifier>(
        [] { return false; }, NotificationIcon(FilePath(folder.Path())), gather);
    const struct {
        SongDownloadOutcome ended;
        const Text* outcome;
        const char* category;
    } rows[] = {
        {SongDownloadOutcome::Downloaded, &StatusDownloaded(), "transfer.complete"},
        {SongDownloadOutcome::Failed, &StatusDownloadFailed(), "transfer.error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        // Cleared for each row, so the entry Taken finds belongs to this row's notification alone.
        Dunstctl({QStringLiteral("history-clear")});
        SongDownloadResult result;
        result.outcome = row.ended;
        result.songName = Gbk("晴天");
        result.singer = Gbk("周杰伦");
        notifier->DownloadEnded(result);
        QTest::qWait(static_cast<int>(gather.count()) + 200);
        const QJsonObject taken = Taken();
        ASSERT_FALSE(taken.isEmpty()) << "dunst took no notification";
        EXPECT_EQ(Field(taken, "appname"), "zevo");
        // dunst reports text in UTF-8, so the GBK status text is converted before comparing.
        EXPECT_EQ(Field(taken, "summary"), GbkToUtf8(*row.outcome));
        EXPECT_EQ(Field(taken, "body"), "周杰伦 - 晴天");
        EXPECT_EQ(Field(taken, "category"), row.category);
        // The icon reaches dunst as the file copied beside the program, by its full path in the
        // scratch folder.
        EXPECT_EQ(Field(taken, "icon_path"), folder.Path() + "/zevo.png");
    }
}

} // namespace
} // namespace zevo
