// Shows both windows as a screen reader meets them, for a dump through the desktop's own
// accessibility bus: MainWindow with a song in its list, and PreviewWindow playing that song
// (a fake player, 3:5 long) with its slider at 1:5. Prints "ready" once both are shown and
// runs until it is ended.

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/main_window.h"
#include "player/fake_media_player.h"
#include "player/preview_window.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "text/gbk.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder saveFolder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{system, desktop, songs, saveFolder, {}, {}, {}};

    zevo::MainWindow window(system, desktop, saveFolder, songs, {});
    window.show();
    auto* preview = new zevo::PreviewWindow(&window, context, desktop,
                                            std::make_unique<zevo::test::FakeMediaPlayer>());
    const int row = songs.AppendRow();
    songs.SetCell(row, zevo::kColumnName, zevo::Gbk("晴天"));
    songs.SetCell(row, zevo::kColumnSinger, zevo::Gbk("周杰伦"));
    songs.SetCell(row, zevo::kColumnAac, "http://media.test/qingtian.aac");
    songs.SetSelectedRow(row);
    preview->show();
    preview->PreviewSong();
    // Paused, so the place holds still for the dump.
    preview->OnPausePlayClicked();
    preview->MoveSliderTo(65);

    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
