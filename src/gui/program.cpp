// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSocketNotifier>

#include <cstdio>

#include <signal.h>

#include "core/ending_signals.h"
#include "core/partial_file.h"
#include "core/proxy_setting.h"
#include "files/song_actions.h"
#include "files/song_tags.h"
#include "gui/deferred_media_player.h"
#include "gui/download_notifier.h"
#include "gui/program_icon.h"
#include "gui/search_edit.h"
#include "gui/search_speech.h"
#include "lookup/address_resolution.h"
#include "lookup/service_hosts.h"
#include "player/media_player_module.h"
#include "qt_jobs/gui_thread.h"
#include "qt_text/qt_text.h"
#include "text/gbk.h"

namespace zevo {
namespace {

// The folder as the file system names it (UTF-8 here); a byte that is not part of a
// character shows as U+FFFD, the rest as it is.
QString ShownFilePath(const FilePath& folder)
{
    return QFile::decodeName(QByteArray::fromStdString(folder.Native()));
}

} // namespace

Program::Program()
{
    // Menus and message boxes in the window's font too.
    QApplication::setFont(MainWindow::ProgramFont());
    // The desktop finds zevo's entry by this name (Wayland's app id); the windows carry the
    // icon themselves for where no entry is installed (a portable folder).
    QGuiApplication::setDesktopFileName(QLatin1String(kProgramIconName));
    QApplication::setWindowIcon(ProgramIcon(m_system.ProgramDirectory()));
    // Every setting of this start comes from one read of the settings file.
    const IniFile settings = ReadIniFile(m_saveFolder.Settings().file);
    m_context.reset(new AppContext{
        m_system, m_desktop, m_songs, m_saveFolder, LoadServiceHosts(settings), {}, {}});
    m_context->writeTags = LoadTagWriting(settings);
    ApplyProxySetting(settings);
    m_window = std::make_unique<MainWindow>(m_system, m_desktop, m_desktop, m_saveFolder, m_songs,
                                            CreateHandlers());
    m_search = new WindowSearch(*m_context, m_window.get());
    m_searchSpeech = new SearchSpeech(m_search, m_window->Speech());
    m_downloads = new WindowDownloads(*m_context, m_window.get());
    m_desktop.RegisterMenu(ProgramMenu::Song, m_window->SongMenu());
    // The player comes from its module, loaded at the first preview on a worker together
    // with the media framework's start-up.
    m_preview = new PreviewWindow(
        m_window.get(), *m_context, m_desktop,
        std::make_unique<DeferredMediaPlayer>(
            [] { return CreateModuleMediaPlayer(); },
            [this](std::function<void()> ready) { PrepareMediaFramework(std::move(ready)); }));
    m_desktop.RegisterWindow(ProgramWindow::Preview, m_preview);

    QRadioButton* standard = m_window->StandardQualityButton();
    m_standardQuality.store(standard->isChecked());
    QObject::connect(standard, &QRadioButton::toggled, standard,
                     [this](bool checked) { m_standardQuality.store(checked); });
    m_context->standardQuality = [this] { return m_standardQuality.load(); };

    SearchEdit* search = m_window->SearchBox();
    m_context->searchKeyword = [search] { return search->text().toStdString(); };

    // Every write of SaveFolder shows at once in 编辑框_保存.
    QPointer<QLineEdit> saveEdit = m_window->SaveFolderEdit();
    m_saveFolder.SetDisplay([saveEdit](const FilePath& folder) {
        const QString shown = ShownFilePath(folder);
        PostToGuiThread([saveEdit, shown] {
            if (saveEdit)
                saveEdit->setText(shown);
        });
    });

    QObject::connect(m_window.get(), &MainWindow::closing, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);

    if (LoadDownloadNotifications(settings)) {
        auto* notifier =
            new DownloadNotifier([] { return QApplication::activeWindow() != nullptr; },
                                 NotificationIcon(m_system.ProgramDirectory()),
                                 DownloadNotifier::kGather, m_window.get());
        QObject::connect(m_downloads, &WindowDownloads::ended, notifier,
                         &DownloadNotifier::DownloadEnded);
    }

    // The window's controls exist: load the download folder before the loop runs.
    LoadSaveFolder(m_system, settings, m_saveFolder);
}

Program::~Program()
{
    EndJobs();
    m_saveFolder.SetDisplay({});
}

// The framework's start-up cannot be cancelled; it ends within seconds, and is joined with
// the other jobs. Without a thread the first player makes it on the GUI thread instead,
// told from the loop: `ready` must not run inside the call that hands it over.
void Program::PrepareMediaFramework(std::function<void()> ready)
{
    QObject* window = m_window.get();
    const bool started = m_mediaPreparation.Start([window, ready] {
        PrepareModuleMediaFramework();
        PostToGuiThread(window, ready);
    });
    if (!started)
        QueueOnGuiThread(std::move(ready));
}

void Program::EndJobs()
{
    // All are cancelled before any is waited for: the whole takes as long as the slowest
    // wait, not the sum.
    m_search->Cancel();
    m_downloads->Cancel();
    m_resolutions.CancelAll();
    m_preview->CancelJobs();
    m_search->Join();
    m_downloads->Join();
    m_resolutions.JoinAll();
    m_preview->JoinJobs();
    m_mediaPreparation.JoinAll();
}

MainWindowHandlers Program::CreateHandlers()
{
    MainWindowHandlers handlers;
    handlers.search = [this] {
        m_search->Start();
        m_searchSpeech->Started();
    };
    handlers.startResolution = [this] { StartAddressResolution(*m_context, m_resolutions); };
    handlers.preview = [this] { m_preview->PreviewSong(); };
    handlers.download = [this] { m_downloads->Start(); };
    handlers.copyAddress = [this] { CopySongAddress(*m_context, m_desktop); };
    handlers.locateFile = [this] { LocateSongFile(*m_context, m_desktop); };
    handlers.mayClose = [this] { return MayClose(); };
    return handlers;
}

bool Program::MayClose()
{
    const int running = m_downloads->Running();
    if (running == 0)
        return true;
    const Text question =
        Gbk("还有 ") + std::to_string(running) + Gbk(" 首歌曲正在下载，确定要退出吗？");
    return AskYesNo(question, m_window.get());
}

void Program::Show()
{
    m_window->show();
}

int RunProgram(Program& program)
{
    EndOnSignals({SIGTERM, SIGINT, SIGHUP});
    // A signal ends the loop as a closed window does, without the question: the user who
    // sends it has decided. exit() leaves the local loops (a message box) under it too;
    // quit() would ask the windows first, and MainWindow would put the question.
    std::unique_ptr<QSocketNotifier> signalled;
    if (EndingSignalFd() >= 0) {
        signalled = std::make_unique<QSocketNotifier>(EndingSignalFd(), QSocketNotifier::Read);
        QSocketNotifier* notifier = signalled.get();
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
            notifier->setEnabled(false);
            QCoreApplication::exit(0);
        });
    }
    program.Show();
    const int code = QApplication::exec();
    program.EndJobs();
    // Each download removed its own partial file as it ended; none is left to chance.
    RemoveHeldPartialFiles();
    std::fflush(stdout);
    EndAsTheSignalWould();
    return code;
}

} // namespace zevo
