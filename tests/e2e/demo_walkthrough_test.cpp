// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The assembled program against the stand-alone demo service, driven only through its
// widgets: the settings file beside the executable points it at the service and at a
// download folder, and each step is checked by what the window, the disk, the clipboard
// and the file manager show afterwards.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "core/file_services.h"
#include "fake_file_manager.h"
#include "gui/search_edit.h"
#include "player/media_player_control.h"
#include "player/picture_box.h"
#include "program_driver.h"
#include "qt_text/qt_text.h"
#include "service/fake_music_catalogue.h"
#include "support/demo_service_process.h"
#include "support/song_tag_reader.h"
#include "text/gbk.h"
#include "web/http_file.h"

namespace zevo::test {
namespace {

constexpr int kResolveTimeoutMs = 20000;
constexpr int kDownloadTimeoutMs = 30000;
constexpr int kPlayTimeoutMs = 30000;

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A song of the demo catalogue with the media the demo serves for it: song number i (from
// 0) plays tone<k> and shows artist<k>, k = i % 3 + 1.
struct DemoSong {
    FakeSong song;
    QString mediaSet; // "1" to "3"
};

std::vector<DemoSong> DemoSongsBy(const std::string& singer)
{
    const std::vector<FakeSong> catalogue = DefaultCatalogue();
    std::vector<DemoSong> found;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].artist.find(singer) != std::string::npos)
            found.push_back({catalogue[i], QString::number(i % 3 + 1)});
    }
    return found;
}

QString DemoMedia(const QString& name)
{
    return QStringLiteral(ZEVO_DEMO_MEDIA_DIR "/") + name;
}

// The committed artist picture of a media set, whatever its format.
QString DemoPicture(const QString& mediaSet)
{
    const QStringList found =
        QDir(QStringLiteral(ZEVO_DEMO_MEDIA_DIR))
            .entryList({QStringLiteral("artist") + mediaSet + QStringLiteral(".*")});
    return found.isEmpty() ? QString() : DemoMedia(found.front());
}

class DemoWalkthroughTest : public ::testing::Test {
protected:
    // One private session bus for the whole run: Qt opens its session bus only once.
    static void SetUpTestSuite() { s_fileManager = new FakeFileManager; }
    static void TearDownTestSuite()
    {
        delete s_fileManager;
        s_fileManager = nullptr;
    }

    void SetUp() override
    {
        // On any free port of 127.0.0.1, its address read from the line it prints once it
        // accepts connections.
        m_service = std::make_unique<DemoServiceProcess>(ZEVO_DEMO_SERVICE, "0");
        ASSERT_TRUE(m_service->Started()) << "cannot start " << ZEVO_DEMO_SERVICE;
        std::string announced;
        m_host = m_service->ReadAnnouncedHost(std::chrono::seconds(10), &announced);
        ASSERT_FALSE(m_host.empty())
            << "the demo service printed no address; output: " << announced;
        ASSERT_TRUE(m_saveRoot.isValid());
        // A folder name with Chinese and a space: GBK in the settings file, UTF-8 on disk.
        m_saveFolder = m_saveRoot.path() + U("/下载 歌曲");
        ASSERT_TRUE(QDir().mkpath(m_saveFolder));
        WriteSettingsFile();
        m_program = std::make_unique<Program>();
        m_driver = std::make_unique<ProgramDriver>(*m_program);
        m_program->Show();
        m_program->Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_program->Window()));
    }

    void TearDown() override
    {
        if (m_program) {
            // Workers hold the program's context and talk to the service.
            WaitFor([this] { return m_program->System().LiveWorkers() == 0; }, 20000);
            m_program->Preview().close();
            m_driver.reset();
            m_program.reset();
        }
        QFile::remove(m_settingsFile);
        if (m_service) {
            const std::optional<int> status = m_service->Stop(SIGTERM, std::chrono::seconds(5));
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "the demo service did not stop cleanly";
        }
    }

    // zevo.ini in the program's directory, which belongs to this test executable alone.
    void WriteSettingsFile()
    {
        m_settingsFile = QCoreApplication::applicationDirPath() + QStringLiteral("/zevo.ini");
        const std::string& host = m_host;
        const std::string text = "[a]\na=" + Gbk(m_saveFolder.toStdString()) + "\n[hosts]\nplayer="
                                 + host + "\nconvert=" + host + "\n" + m_extraSettings;
        QFile file(m_settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())),
                  static_cast<qint64>(text.size()));
    }

    // zevo.ini as UTF-8 with its mark, naming `folder` (bytes) and the demo service.
    std::string Utf8Settings(const std::string& folder) const
    {
        const std::string& host = m_host;
        return "\xEF\xBB\xBF[a]\r\na=" + folder + "\r\n[hosts]\r\nplayer=" + host
               + "\r\nconvert=" + host + "\r\n";
    }

    // Ends the program, replaces zevo.ini by `text` and starts the program again.
    void RestartWithSettings(const std::string& text)
    {
        WaitFor([this] { return m_program->System().LiveWorkers() == 0; }, 20000);
        m_driver.reset();
        m_program.reset();
        QFile file(m_settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())),
                  static_cast<qint64>(text.size()));
        file.close();
        m_program = std::make_unique<Program>();
        m_driver = std::make_unique<ProgramDriver>(*m_program);
        m_program->Show();
        m_program->Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_program->Window()));
    }

    QString ResourceAddress(const std::string& path) const
    {
        return QString::fromStdString("http://" + m_host + "/resource/" + path);
    }

    QString SongFile(const FakeSong& song) const
    {
        return m_saveFolder + QLatin1Char('/') + QString::fromStdString(song.artist)
               + QStringLiteral(" - ") + QString::fromStdString(song.name) + QStringLiteral(".mp3");
    }

    // Searches for `keyword` and waits for `count` rows.
    void SearchFor(const QString& keyword, int count)
    {
        SearchEdit* edit = m_program->Window().SearchBox();
        ASSERT_FALSE(edit->text().isEmpty()) << "the search box starts with its greeting";
        EXPECT_EQ(m_driver->Search(keyword), QString()) << "the focus clears the box";
        EXPECT_EQ(edit->text(), keyword);
        ASSERT_TRUE(WaitFor([&] { return m_driver->RowCount() == count; }, kResolveTimeoutMs))
            << "rows shown: " << m_driver->RowCount();
    }

    // Left-clicks the row and waits until column 5 shows `address`.
    void Resolve(int row, const QString& address)
    {
        m_driver->ClickRow(row);
        ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(row, kColumnMp3OrStatus) == address; },
                            kResolveTimeoutMs))
            << "column 5 shows " << m_driver->Cell(row, kColumnMp3OrStatus).toStdString();
    }

    MediaPlayer& PreviewPlayer()
    {
        auto* control = m_program->Preview().findChild<MediaPlayerControl*>(U("媒体播放1"));
        EXPECT_NE(control, nullptr);
        return control->Player();
    }

    static FakeFileManager* s_fileManager;
    std::string m_extraSettings; // appended to zevo.ini
    std::unique_ptr<DemoServiceProcess> m_service;
    std::string m_host; // "127.0.0.1:<port>" of the demo service
    QTemporaryDir m_saveRoot{QDir::tempPath() + QStringLiteral("/zevo-demo-XXXXXX")};
    QString m_saveFolder;
    QString m_settingsFile;
    MessageBoxCloser m_boxes;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<ProgramDriver> m_driver;
};

FakeFileManager* DemoWalkthroughTest::s_fileManager = nullptr;

TEST_F(DemoWalkthroughTest, SearchResolveDownloadCopyLocateAndPreview)
{
    // The settings file was read: the download folder shows in 编辑框_保存.
    EXPECT_EQ(m_program->Window().SaveFolderEdit()->text(), m_saveFolder);

    const std::vector<DemoSong> songs = DemoSongsBy("周杰伦");
    ASSERT_GE(songs.size(), 2u);
    SearchFor(U("周杰伦"), static_cast<int>(songs.size()));
    for (int row = 0; row < m_driver->RowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(m_driver->Cell(row, kColumnNumber), QString::number(row + 1));
        EXPECT_EQ(m_driver->Cell(row, kColumnName), QString::fromStdString(songs[row].song.name));
        EXPECT_EQ(m_driver->Cell(row, kColumnSinger), U("周杰伦"));
        EXPECT_EQ(m_driver->Cell(row, kColumnAlbum), QString::fromStdString(songs[row].song.album));
        EXPECT_EQ(m_driver->Cell(row, kColumnMp3OrStatus), U("点击召唤地址"));
    }

    // A left click resolves the row: mp3, picture and aac addresses on the service.
    const DemoSong& first = songs[0];
    const int row = m_driver->RowOf(QString::fromStdString(first.song.name));
    ASSERT_GE(row, 0);
    const QString mp3Address = ResourceAddress(first.song.mp3Path);
    Resolve(row, mp3Address);
    ASSERT_TRUE(WaitFor(
        [&] { return m_driver->Cell(row, kColumnAac) == ResourceAddress(first.song.aacPath); },
        kResolveTimeoutMs))
        << m_driver->Cell(row, kColumnAac).toStdString();
    EXPECT_TRUE(m_driver->Cell(row, kColumnPicture).startsWith(ResourceAddress("star/")))
        << m_driver->Cell(row, kColumnPicture).toStdString();

    // "下载歌曲": the song file holds exactly the audio the service serves, tagged with the
    // row's texts and the artist picture as its cover.
    ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("下载歌曲")));
    EXPECT_EQ(m_driver->LastPopupName(), U("菜单"));
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(row, kColumnMp3OrStatus) == U("下载成功"); },
                        kDownloadTimeoutMs))
        << "column 5 shows " << m_driver->Cell(row, kColumnMp3OrStatus).toStdString();
    const QString songFile = SongFile(first.song);
    const std::string onDisk = ReadWholeFile(songFile).toStdString();
    const std::string committed =
        ReadWholeFile(DemoMedia(QStringLiteral("tone") + first.mediaSet + QStringLiteral(".mp3")))
            .toStdString();
    ASSERT_FALSE(committed.empty());
    const Bytes served = HttpReadFile(ToText(mp3Address));
    EXPECT_TRUE(served == committed);
    const std::string audio = AfterLeadingTag(onDisk);
    EXPECT_TRUE(audio == AfterLeadingTag(committed))
        << "song file of " << onDisk.size() << " bytes, tone of " << committed.size();
    EXPECT_GT(audio.size(), 1000u);
    const SongTagReadBack tags = ReadSongTags(songFile.toStdString());
    EXPECT_EQ(tags.version, 3u);
    EXPECT_EQ(tags.title, m_driver->Cell(row, kColumnName).toStdString());
    EXPECT_EQ(tags.artist, "周杰伦");
    EXPECT_EQ(tags.album, m_driver->Cell(row, kColumnAlbum).toStdString());
    ASSERT_EQ(tags.pictures.size(), 1u);
    EXPECT_EQ(tags.pictures[0].type, 3) << "front cover";
    EXPECT_TRUE(tags.pictures[0].data == ReadWholeFile(DemoPicture(first.mediaSet)).toStdString());
    EXPECT_FALSE(QFileInfo::exists(m_saveFolder + QLatin1Char('/')
                                   + QString::fromStdString(first.song.rid)
                                   + QStringLiteral(".mp3")))
        << "the download file was moved to the song file";

    // A second row resolved beside the downloaded one.
    const DemoSong& second = songs[1];
    const int otherRow = m_driver->RowOf(QString::fromStdString(second.song.name));
    ASSERT_GE(otherRow, 0);
    Resolve(otherRow, ResourceAddress(second.song.mp3Path));
    EXPECT_EQ(m_driver->Cell(row, kColumnMp3OrStatus), U("下载成功"));
    EXPECT_TRUE(SaveScreenshotIfAsked(&m_program->Window(), "main_window.png"));

    // The address is gone after the download; a click brings it back for "复制歌曲地址".
    Resolve(row, mp3Address);
    QApplication::clipboard()->setText(QStringLiteral("before the copy"));
    ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("复制歌曲地址")));
    EXPECT_EQ(QApplication::clipboard()->text(), mp3Address);

    // "定位歌曲文件": the file manager is asked to show the song file.
    if (s_fileManager->Error().isEmpty()) {
        ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("定位歌曲文件")));
        const QStringList shown = s_fileManager->Shown();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char(' ')).toStdString();
        const QUrl uri(shown.front(), QUrl::StrictMode);
        EXPECT_EQ(uri.scheme(), QStringLiteral("file"));
        EXPECT_EQ(uri.toLocalFile(), songFile);
        EXPECT_TRUE(s_fileManager->OpenedFolders().isEmpty());
    } else if (qEnvironmentVariableIsEmpty("ZEVO_SCREENSHOT_DIR")) {
        ADD_FAILURE() << s_fileManager->Error().toStdString();
    }

    // "试听歌曲": PreviewWindow plays the aac with the singer's picture and counts time.
    PreviewWindow& preview = m_program->Preview();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.windowTitle(), U("试听歌曲"));
    ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("试听歌曲")));
    ASSERT_TRUE(WaitFor([&] { return preview.isVisible(); }, kPlayTimeoutMs));
    const QString title = QString::fromStdString(first.song.artist) + QStringLiteral(" - ")
                          + QString::fromStdString(first.song.name);
    ASSERT_TRUE(WaitFor([&] { return preview.windowTitle() == title; }, kPlayTimeoutMs))
        << preview.windowTitle().toStdString();
    ASSERT_TRUE(
        WaitFor([&] { return PreviewPlayer().MediaState() == kMediaPlaying; }, kPlayTimeoutMs))
        << "media state " << PreviewPlayer().MediaState();
    auto* picture = preview.findChild<PictureBox*>(U("图片框1"));
    ASSERT_NE(picture, nullptr);
    PictureBox expected;
    const QByteArray pictureBytes = ReadWholeFile(DemoPicture(first.mediaSet));
    ASSERT_FALSE(pictureBytes.isEmpty());
    expected.SetPicture(pictureBytes.toStdString());
    ASSERT_FALSE(expected.IsEmpty());
    // The picture comes when its host has sent it, after the song has started.
    EXPECT_TRUE(WaitFor([&] { return picture->Picture() == expected.Picture(); }, kPlayTimeoutMs))
        << "the singer's picture is shown";
    auto* label = preview.findChild<QLabel*>(U("透明标签_时间"));
    ASSERT_NE(label, nullptr);
    const QString total = ToQString(preview.State().TotalTimeText);
    ASSERT_FALSE(total.isEmpty());
    // The timer counts two seconds a tick: the label reads <elapsed>/<total> once it ticked.
    const QRegularExpression counted(QStringLiteral("^(\\d+):(\\d+)/")
                                     + QRegularExpression::escape(total) + QLatin1Char('$'));
    int stateWhenCounting = kMediaNone;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QRegularExpressionMatch match = counted.match(label->text());
            if (!match.hasMatch() || match.captured(1).toInt() * 60 + match.captured(2).toInt() < 2)
                return false;
            stateWhenCounting = PreviewPlayer().MediaState();
            return true;
        },
        PreviewWindow::kTickMs * 3))
        << label->text().toStdString();
    EXPECT_EQ(stateWhenCounting, kMediaPlaying);
    EXPECT_TRUE(SaveScreenshotIfAsked(&preview, "preview_window.png"));

    EXPECT_TRUE(m_boxes.Texts().isEmpty()) << m_boxes.Texts().join(QLatin1Char('|')).toStdString();
}

// Typed on the keyboard, with 高品 chosen: the address comes from the link-conversion host
// and the download holds what that address serves.
TEST_F(DemoWalkthroughTest, HighQualityChoiceDownloadsTheConvertedAddress)
{
    const std::vector<DemoSong> songs = DemoSongsBy("Ed Sheeran");
    ASSERT_EQ(songs.size(), 1u);
    const FakeSong& song = songs[0].song;
    SearchFor(QStringLiteral("sheeran"), 1);
    EXPECT_EQ(m_driver->Cell(0, kColumnName), QString::fromStdString(song.name));

    QRadioButton* high = m_program->Window().HighQualityButton();
    QTest::mouseClick(high, Qt::LeftButton, {}, high->rect().center());
    ASSERT_TRUE(high->isChecked());
    ASSERT_FALSE(m_program->Window().StandardQualityButton()->isChecked());

    const QString address = ResourceAddress(song.highQualityPath);
    ASSERT_NE(address, ResourceAddress(song.mp3Path));
    Resolve(0, address);
    ASSERT_TRUE(m_driver->ChooseMenuEntry(0, U("下载歌曲")));
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(0, kColumnMp3OrStatus) == U("下载成功"); },
                        kDownloadTimeoutMs))
        << m_driver->Cell(0, kColumnMp3OrStatus).toStdString();
    const std::string onDisk = ReadWholeFile(SongFile(song)).toStdString();
    ASSERT_FALSE(onDisk.empty());
    const Bytes served = HttpReadFile(ToText(address));
    EXPECT_GT(AfterLeadingTag(onDisk).size(), 1000u);
    EXPECT_TRUE(AfterLeadingTag(onDisk) == AfterLeadingTag(served));
    EXPECT_EQ(ReadSongTags(SongFile(song).toStdString()).title, song.name);

    // A second download of the same song is refused while its file is there.
    Resolve(0, address);
    const qsizetype before = m_boxes.Texts().size();
    ASSERT_TRUE(m_driver->ChooseMenuEntry(0, U("下载歌曲")));
    ASSERT_TRUE(WaitFor([&] { return m_boxes.Texts().size() > before; }, kDownloadTimeoutMs));
    EXPECT_EQ(m_boxes.Texts().back(), U("别贪心，已经下载过了"));
    EXPECT_EQ(m_driver->Cell(0, kColumnMp3OrStatus), address);
    EXPECT_EQ(QDir(m_saveFolder).entryList(QDir::Files).size(), 1);
}

// The service writes "&nbsp;" and "&amp;" into names: the list shows the characters they stand
// for, and the song file is named with them.
TEST_F(DemoWalkthroughTest, NamesWithHtmlReferencesAreShownAndSavedDecoded)
{
    const std::vector<DemoSong> songs = DemoSongsBy("Beatles");
    ASSERT_EQ(songs.size(), 2u);
    SearchFor(QStringLiteral("Beatles"), 2);
    const int row = m_driver->RowOf(QStringLiteral("Hey Jude"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(m_driver->Cell(row, kColumnSinger), QStringLiteral("The Beatles"));
    EXPECT_EQ(m_driver->Cell(row, kColumnAlbum), QStringLiteral("Hey Jude"));

    const FakeSong& song = songs[1].song;
    ASSERT_EQ(song.rid, "MUSIC_118990");
    const QString address = ResourceAddress(song.mp3Path);
    Resolve(row, address);
    ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("下载歌曲")));
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(row, kColumnMp3OrStatus) == U("下载成功"); },
                        kDownloadTimeoutMs))
        << m_driver->Cell(row, kColumnMp3OrStatus).toStdString();
    EXPECT_EQ(QDir(m_saveFolder).entryList(QDir::Files),
              QStringList{QStringLiteral("The Beatles - Hey Jude.mp3")});
    // The tag carries the decoded names too; the audio is what the service serves.
    const QString songFile = m_saveFolder + QStringLiteral("/The Beatles - Hey Jude.mp3");
    const std::string onDisk = ReadWholeFile(songFile).toStdString();
    EXPECT_GT(AfterLeadingTag(onDisk).size(), 1000u);
    EXPECT_TRUE(AfterLeadingTag(onDisk) == AfterLeadingTag(HttpReadFile(ToText(address))));
    const SongTagReadBack tags = ReadSongTags(songFile.toStdString());
    EXPECT_EQ(tags.title, "Hey Jude");
    EXPECT_EQ(tags.artist, "The Beatles");
}

// The program with "[tags] write=0" in its settings file.
class UntaggedDemoWalkthroughTest : public DemoWalkthroughTest {
protected:
    void SetUp() override
    {
        m_extraSettings = "[tags]\nwrite=0\n";
        DemoWalkthroughTest::SetUp();
    }
};

TEST_F(UntaggedDemoWalkthroughTest, TagSettingOffKeepsTheServedBytes)
{
    const std::vector<DemoSong> songs = DemoSongsBy("Ed Sheeran");
    ASSERT_EQ(songs.size(), 1u);
    SearchFor(QStringLiteral("sheeran"), 1);
    const QString address = ResourceAddress(songs[0].song.mp3Path);
    Resolve(0, address);
    ASSERT_TRUE(m_driver->ChooseMenuEntry(0, U("下载歌曲")));
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(0, kColumnMp3OrStatus) == U("下载成功"); },
                        kDownloadTimeoutMs))
        << m_driver->Cell(0, kColumnMp3OrStatus).toStdString();
    const std::string onDisk = ReadWholeFile(SongFile(songs[0].song)).toStdString();
    ASSERT_FALSE(onDisk.empty());
    EXPECT_TRUE(onDisk == HttpReadFile(ToText(address)));
}

// A song the service lists but cannot resolve: every action refuses it with its message.
TEST_F(DemoWalkthroughTest, UnresolvableSongIsRefusedByEveryAction)
{
    SearchFor(U("消失"), 1);
    EXPECT_EQ(m_driver->Cell(0, kColumnName), U("消失的歌"));
    m_driver->ClickRow(0);
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(0, kColumnMp3OrStatus) == U("获取失败"); },
                        kResolveTimeoutMs))
        << m_driver->Cell(0, kColumnMp3OrStatus).toStdString();

    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    const int shownBefore = s_fileManager->Shown().size();
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {"下载歌曲", "请先获取歌曲地址"},
        {"复制歌曲地址", "请先获取歌曲地址"},
        {"试听歌曲", "请先获取歌曲地址"},
        {"定位歌曲文件", "定位失败，请确认文件是否存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const qsizetype before = m_boxes.Texts().size();
        ASSERT_TRUE(m_driver->ChooseMenuEntry(0, U(c.entry)));
        // The download's box comes from its worker, the others' right away.
        ASSERT_TRUE(WaitFor([&] { return m_boxes.Texts().size() > before; }, kResolveTimeoutMs));
        EXPECT_EQ(m_boxes.Texts().back(), U(c.message));
        EXPECT_EQ(m_driver->Cell(0, kColumnMp3OrStatus), U("获取失败"));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_FALSE(m_program->Preview().isVisible());
    EXPECT_EQ(s_fileManager->Shown().size(), shownBefore);
    EXPECT_TRUE(QDir(m_saveFolder).entryList(QDir::Files).isEmpty());
}

// A download folder whose name GBK cannot hold: zevo.ini names it in UTF-8 with a mark, the
// box shows it as it is, and the song is downloaded into it and located there.
TEST_F(DemoWalkthroughTest, FolderNameBeyondGbkIsShownDownloadedIntoAndLocated)
{
    m_saveFolder = m_saveRoot.path() + U("/Jörg 음악 🎵");
    ASSERT_TRUE(QDir().mkpath(m_saveFolder));
    const std::string text = Utf8Settings(m_saveFolder.toStdString());
    RestartWithSettings(text);

    EXPECT_EQ(m_program->Window().SaveFolderEdit()->text(), m_saveFolder);
    const std::vector<DemoSong> songs = DemoSongsBy("周杰伦");
    ASSERT_FALSE(songs.empty());
    SearchFor(U("周杰伦"), static_cast<int>(songs.size()));
    const DemoSong& first = songs[0];
    const int row = m_driver->RowOf(QString::fromStdString(first.song.name));
    ASSERT_GE(row, 0);
    Resolve(row, ResourceAddress(first.song.mp3Path));
    ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("下载歌曲")));
    ASSERT_TRUE(WaitFor([&] { return m_driver->Cell(row, kColumnMp3OrStatus) == U("下载成功"); },
                        kDownloadTimeoutMs))
        << "column 5 shows " << m_driver->Cell(row, kColumnMp3OrStatus).toStdString();
    EXPECT_TRUE(QFileInfo::exists(SongFile(first.song)));

    if (s_fileManager->Error().isEmpty()) {
        ASSERT_TRUE(m_driver->ChooseMenuEntry(row, U("定位歌曲文件")));
        const QStringList shown = s_fileManager->Shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(QUrl(shown.back(), QUrl::StrictMode).toLocalFile(), SongFile(first.song));
    }
    // The settings file is left as it was written.
    EXPECT_EQ(ReadWholeFile(m_settingsFile).toStdString(), text);
}

// A folder name of bytes that are no UTF-8: the box shows each such byte as U+FFFD and the
// rest as it is; the folder itself keeps its bytes.
TEST_F(DemoWalkthroughTest, FolderNameOfInvalidUtf8IsShownWithReplacementCharacters)
{
    RestartWithSettings(Utf8Settings(m_saveRoot.path().toStdString() + "/\xFF\xFE-x"));
    EXPECT_EQ(m_program->Window().SaveFolderEdit()->text(),
              m_saveRoot.path() + QStringLiteral("/\uFFFD\uFFFD-x"));
    EXPECT_EQ(m_program->Folder().Get().Native(), m_saveRoot.path().toStdString() + "/\xFF\xFE-x");
}

} // namespace
} // namespace zevo::test
