// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The media player module: the program starts without Qt Multimedia and the sound server's
// libraries, and the first player built loads them with the module.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <dlfcn.h>
#include <sstream>
#include <string>
#include <vector>

#include "gui/program.h"
#include "player/media_open_wait.h"
#include "player/media_player_module.h"

namespace zevo {
namespace {

// Whether a shared library whose file name starts with `name` is mapped into this process.
bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0)
            return true;
    }
    return false;
}

QString ModuleFolder()
{
    return QStringLiteral(ZEVO_MEDIA_PLAYER_MODULE_DIR);
}

QString TestAudio()
{
    return QStringLiteral(ZEVO_PLAYER_TEST_DATA "/tone_3s.aac");
}

// One test, as the process may load the module only once: the check before it loads must
// come first.
TEST(MediaPlayerModuleTest, ProgramStartsWithoutMultimediaAndTheFirstPlayerLoadsIt)
{
    {
        Program program;
        program.Show();
        QApplication::processEvents();
        EXPECT_FALSE(Mapped("libQt6Multimedia.so"));
        EXPECT_FALSE(Mapped("libpulse.so"));
        EXPECT_FALSE(Mapped(MediaPlayerModuleName().toStdString()));
        program.Window().close();
    }

    // Folders without a usable module are passed over: one without the file, one whose file
    // of that name is no module.
    QTemporaryDir empty;
    QTemporaryDir broken;
    ASSERT_TRUE(empty.isValid() && broken.isValid());
    QFile fake(QDir(broken.path()).filePath(MediaPlayerModuleName()));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a shared library");
    fake.close();
    EXPECT_EQ(CreateModuleMediaPlayer({empty.path(), broken.path()}), nullptr);

    // The framework's start-up runs on a worker before any player exists: the plugin
    // registry is built there, not in the first player's construction on this thread.
    EXPECT_FALSE(PrepareModuleMediaFramework({empty.path(), broken.path()}));
    bool prepared = false;
    std::thread([&prepared] { prepared = PrepareModuleMediaFramework({ModuleFolder()}); }).join();
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(Mapped("libQt6Multimedia.so"));
    // Only Qt's GStreamer backend has a registry to build; the FFmpeg one has nothing to start.
    if (qEnvironmentVariable("QT_MEDIA_BACKEND") == QLatin1String("gstreamer")) {
        using IsInitialized = int (*)();
        auto isInitialized =
            reinterpret_cast<IsInitialized>(::dlsym(RTLD_DEFAULT, "gst_is_initialized"));
        ASSERT_NE(isInitialized, nullptr);
        EXPECT_TRUE(isInitialized());
    }

    std::unique_ptr<MediaPlayer> player =
        CreateModuleMediaPlayer({empty.path(), broken.path(), ModuleFolder()});
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Mapped("libQt6Multimedia.so"));
    // The player of the module is the real one: it plays a file and knows its length.
    EXPECT_EQ(player->MediaState(), kMediaNone);
    ASSERT_TRUE(test::OpenAndWait(*player, TestAudio().toStdString()));
    EXPECT_NEAR(player->MediaLength(), 3, 1);
    player->MediaClose();
    EXPECT_EQ(player->MediaState(), kMediaNone);

    // A second player comes from the module already loaded.
    EXPECT_NE(CreateModuleMediaPlayer({ModuleFolder()}), nullptr);
}

std::vector<QString> g_log;

// A program copied alone finds no module: the log names the module and every folder tried.
TEST(MediaPlayerModuleTest, AMissingModuleIsNamedWithEveryFolderLookedIn)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    g_log.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            g_log.push_back(message);
        });
    const auto player = CreateModuleMediaPlayer({first.path(), second.path()});
    qInstallMessageHandler(previous);
    EXPECT_EQ(player, nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_TRUE(g_log[0].contains(MediaPlayerModuleName())) << g_log[0].toStdString();
    EXPECT_TRUE(g_log[0].contains(first.path())) << g_log[0].toStdString();
    EXPECT_TRUE(g_log[0].contains(second.path())) << g_log[0].toStdString();
}

TEST(MediaPlayerModuleTest, FoldersAreTheProgramsOwnThenItsLibraryFolder)
{
    const QStringList folders = MediaPlayerModuleFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath());
    EXPECT_EQ(folders[1], QDir::cleanPath(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/" ZEVO_MEDIA_PLAYER_MODULE_FOLDER)));
    EXPECT_TRUE(folders[1].endsWith(QStringLiteral("/zevo")));
}

} // namespace
} // namespace zevo
