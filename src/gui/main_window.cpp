// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/main_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "gui/search_edit.h"
#include "gui/song_list_speech.h"
#include "gui/song_list_view.h"
#include "player/announcer.h"
#include "player/window_accessible.h"
#include "text/gbk.h"

namespace zevo {
namespace {

QString FromUtf8Literal(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The outer size the window is laid out for; used to centre it before the frame is known.
constexpr int kOuterWidth = MainWindow::kClientWidth + kFormFrameWidth;
constexpr int kOuterHeight = MainWindow::kClientHeight + kFormFrameHeight;
// How long a menu opened from the keyboard waits before it speaks (see CreateSongMenu).
constexpr int kMenuSettleMs = 150;

template <typename Control>
Control* Place(Control* control, const char* name, int x, int y, int width, int height)
{
    control->setObjectName(FromUtf8Literal(name));
    control->setGeometry(x, y, width, height);
    return control;
}

} // namespace

MainWindow::MainWindow(SystemServices& system, Desktop& desktop, WindowServices& windows,
                       SaveFolder& saveFolder, SongListStore& songs, MainWindowHandlers handlers,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_system(system), m_desktop(desktop), m_windows(windows), m_saveFolder(saveFolder),
      m_handlers(std::move(handlers))
{
    InstallWindowAccessibility();
    setWindowTitle(FromUtf8Literal("芷檀音乐V2.2"));
    setFont(ProgramFont());
    setFixedSize(kClientWidth, kClientHeight);
    CreateControls(songs);
    CreateSongMenu();
    m_announcer = new Announcer(this);
    new SongListSpeech(m_songView, m_announcer);
}

QFont MainWindow::ProgramFont()
{
    QFont font(FromUtf8Literal("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    return font;
}

void MainWindow::CreateControls(SongListStore& songs)
{
    m_songView = Place(new SongListView(songs, this), "超级列表框1", 5, 5, 627, 299);

    m_standard = Place(new QRadioButton(FromUtf8Literal("标准"), this), "单选框1", 505, 13, 12, 12);
    m_high = Place(new QRadioButton(FromUtf8Literal("高品"), this), "单选框2", 547, 13, 12, 12);
    auto* quality = new QButtonGroup(this);
    quality->setExclusive(true);
    quality->addButton(m_standard);
    quality->addButton(m_high);
    m_standard->setChecked(true);
    // Only the marks show; the header words next to them are the captions. They must stay
    // above the list's header.
    m_standard->raise();
    m_high->raise();
    NameQualityGroup();

    m_saveLabel =
        Place(new QLabel(FromUtf8Literal("下载保存目录："), this), "透明标签2", 14, 321, 80, 24);
    m_saveEdit = Place(new QLineEdit(this), "编辑框_保存", 102, 320, 144, 25);
    m_saveEdit->setReadOnly(true);
    m_saveEdit->setAlignment(Qt::AlignCenter);
    m_saveLabel->setBuddy(m_saveEdit);
    m_saveEdit->setAccessibleName(FromUtf8Literal("下载保存目录"));

    m_searchLabel =
        Place(new QLabel(FromUtf8Literal("输入歌曲/歌手："), this), "透明标签1", 258, 321, 90, 24);
    m_searchEdit = Place(new SearchEdit(FromUtf8Literal("让我们一起微笑吧"), this), "编辑框_搜索",
                         345, 320, 168, 25);
    m_searchEdit->setAlignment(Qt::AlignCenter);
    m_searchLabel->setBuddy(m_searchEdit);
    m_searchEdit->setAccessibleName(FromUtf8Literal("输入歌曲/歌手"));

    m_searchButton =
        Place(new QPushButton(FromUtf8Literal("搜索"), this), "按钮_搜索", 526, 319, 98, 28);
    m_searchButton->setAutoDefault(false);

    connect(m_searchButton, &QPushButton::clicked, this, [this] { Run(m_handlers.search); });
    connect(m_searchEdit, &SearchEdit::searchRequested, this, [this] { Run(m_handlers.search); });
    connect(m_songView, &SongListView::leftClicked, this,
            [this] { Run(m_handlers.startResolution); });
    connect(m_songView, &SongListView::rightClicked, this, &MainWindow::ShowSongMenu);
    connect(m_songView, &SongListView::menuKeyPressed, this, [this](QPoint at) {
        m_menuFromKeyboard = true;
        m_windows.PopupMenu(ProgramMenu::Song, ScreenPoint{at.x(), at.y()});
        m_menuFromKeyboard = false;
    });

    // The search box clears itself when it gets the focus; start with the focus elsewhere.
    m_searchButton->setFocus();
}

void MainWindow::CreateSongMenu()
{
    m_songMenu = new QMenu(FromUtf8Literal("菜单"), this);
    m_songMenu->setObjectName(FromUtf8Literal("菜单"));
    // Qt names a menu for screen readers by its window title, not by its title.
    m_songMenu->setAccessibleName(FromUtf8Literal("菜单"));
    // Opened from the keyboard, the menu starts on its first entry, as a screen reader
    // user expects to hear one, and says its name (screen readers do not read a popup
    // menu's name). The window system answers the menu's keyboard grab by activating the
    // main window again a moment after the menu shows, and a screen reader then reads the
    // window: the menu speaks after that, so its entry is the last thing heard.
    connect(m_songMenu, &QMenu::aboutToShow, this, [this] {
        if (!m_menuFromKeyboard)
            return;
        QTimer::singleShot(kMenuSettleMs, m_songMenu, [this] {
            QMenu* menu = m_songMenu;
            if (!menu->isVisible() || menu->activeAction() || menu->actions().isEmpty())
                return;
            m_announcer->Say(menu->accessibleName());
            menu->setActiveAction(menu->actions().first());
        });
    });
    connect(m_songMenu->addAction(FromUtf8Literal("试听歌曲")), &QAction::triggered, this,
            [this] { Run(m_handlers.preview); });
    connect(m_songMenu->addAction(FromUtf8Literal("下载歌曲")), &QAction::triggered, this,
            [this] { Run(m_handlers.download); });
    connect(m_songMenu->addAction(FromUtf8Literal("复制歌曲地址")), &QAction::triggered, this,
            [this] { Run(m_handlers.copyAddress); });
    connect(m_songMenu->addAction(FromUtf8Literal("定位歌曲文件")), &QAction::triggered, this,
            [this] { Run(m_handlers.locateFile); });
    m_songMenu->addSeparator();
    connect(m_songMenu->addAction(FromUtf8Literal("更改保存目录")), &QAction::triggered, this,
            &MainWindow::ChangeFolder);
    connect(m_songMenu->addAction(FromUtf8Literal("厉害了我的歌")), &QAction::triggered, this,
            &MainWindow::ShowJoke);
}

// The marks have captions in the list's header only; screen readers hear the two as the
// group "音质选择" through a label of each that is never shown.
void MainWindow::NameQualityGroup()
{
    for (QRadioButton* mark : {m_standard, m_high}) {
        auto* group = new QLabel(FromUtf8Literal("音质选择"), this);
        group->setObjectName(mark->objectName() + FromUtf8Literal("_组"));
        group->setBuddy(mark);
        group->hide();
    }
}

void MainWindow::ShowSongMenu()
{
    m_windows.PopupMenu(ProgramMenu::Song, m_windows.MousePosition());
}

void MainWindow::ShowJoke()
{
    static const Text joke = Gbk("对不起，我已经有女朋友了！");
    m_desktop.MessageBox(joke, MessageIcon::Warning);
}

void MainWindow::ChangeFolder()
{
    ChangeSaveFolder(m_system, m_desktop, m_saveFolder);
}

void MainWindow::Run(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_centred) {
        m_centred = true;
        CenterOnScreen();
    }
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_handlers.mayClose && !m_handlers.mayClose()) {
        event->ignore();
        return;
    }
    emit closing();
    QWidget::closeEvent(event);
}

void MainWindow::CenterOnScreen()
{
    const QScreen* target = screen();
    if (!target)
        return;
    const QRect area = target->availableGeometry();
    // move() places the frame, so centre the outer size.
    const QSize frameSize = frameGeometry().size();
    const int width = frameSize.width() > kClientWidth ? frameSize.width() : kOuterWidth;
    const int height = frameSize.height() > kClientHeight ? frameSize.height() : kOuterHeight;
    move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

} // namespace zevo
