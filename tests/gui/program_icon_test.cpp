// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The icon zevo's windows carry and the desktop entry they name.

#include <filesystem>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "gui/program.h"
#include "gui/program_icon.h"
#include "support/test_files.h"

namespace zevo {
namespace {

QImage IconPicture(const QIcon& icon)
{
    return icon.pixmap(256).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage FilePicture(const std::string& file)
{
    return QImage(QString::fromStdString(file))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An icon theme of its own for the test, holding a plain red "zevo", in place of the
// machine's for as long as the test runs.
class ProgramIconTest : public ::testing::Test {
protected:
    ProgramIconTest() : m_searchPaths(QIcon::themeSearchPaths()), m_themeName(QIcon::themeName())
    {
        const std::string theme = m_folder.Path() + "/theme/zevo-test";
        std::filesystem::create_directories(theme + "/256x256/apps");
        test::WriteFileBytes(theme + "/index.theme",
                             "[Icon Theme]\nName=zevo-test\nDirectories=256x256/apps\n\n"
                             "[256x256/apps]\nSize=256\nType=Fixed\n");
        QImage red(256, 256, QImage::Format_ARGB32);
        red.fill(Qt::red);
        m_themeIconFile = theme + "/256x256/apps/zevo.png";
        red.save(QString::fromStdString(m_themeIconFile), "PNG");
        QIcon::setThemeSearchPaths({QString::fromStdString(m_folder.Path() + "/theme")});
        QIcon::setThemeName(QStringLiteral("zevo-test"));
    }
    ~ProgramIconTest() override
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

    test::ScratchFolder m_folder{"zevo-icon-"};
    std::string m_themeIconFile;

private:
    QStringList m_searchPaths;
    QString m_themeName;
};

// Beside the program (in a folder whose name is no UTF-8) the file is the icon; without it,
// or where zevo.png is no picture or no regular file, the icon theme's "zevo".
TEST_F(ProgramIconTest, TheFileBesideTheProgramElseTheThemesIcon)
{
    const QImage themes = FilePicture(m_themeIconFile);
    ASSERT_FALSE(themes.isNull());
    const FilePath programDirectory(m_folder.Path() + "/程序 \xff");
    ASSERT_TRUE(std::filesystem::create_directory(programDirectory.Native()));
    const std::string iconFile = programDirectory.Native() + "/zevo.png";

    EXPECT_EQ(IconPicture(ProgramIcon(programDirectory)), themes);
    EXPECT_EQ(IconPicture(ProgramIcon(FilePath())), themes);
    // A FIFO of that name neither is the icon nor holds the start up.
    ASSERT_EQ(::mkfifo(iconFile.c_str(), 0600), 0);
    EXPECT_TRUE(ProgramIconFile(programDirectory).IsEmpty());
    EXPECT_EQ(IconPicture(ProgramIcon(programDirectory)), themes);
    std::filesystem::remove(iconFile);
    // Bytes that are no picture.
    test::WriteFileBytes(iconFile, "\x89PNG");
    EXPECT_EQ(IconPicture(ProgramIcon(programDirectory)), themes);

    test::WriteFileBytes(iconFile, test::ReadFileBytes(ZEVO_ICON_FILE));
    const QImage own = FilePicture(ZEVO_ICON_FILE);
    ASSERT_FALSE(own.isNull());
    ASSERT_NE(own, themes);
    EXPECT_EQ(IconPicture(ProgramIcon(programDirectory)), own);
}

// The program names its desktop entry (Wayland's app id, the notifications' icon name) and
// gives its windows the icon ProgramIcon finds for its folder.
TEST_F(ProgramIconTest, TheWindowsCarryTheProgramsIcon)
{
    Program program;
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "zevo");
    const QImage expected = IconPicture(ProgramIcon(program.System().ProgramDirectory()));
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(IconPicture(program.Window().windowIcon()), expected);
}

} // namespace
} // namespace zevo
