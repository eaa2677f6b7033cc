// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the user has moved on, the window's jobs are cancelled: their connections close, as
// the server sees, long before any time-out of the request would end them.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "core/app_context.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/window_search.h"
#include "player/fake_media_player.h"
#include "player/preview_window.h"
#include "support/event_wait.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"
#include "support/raw_http_server.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

// Far below the minute a silent server is waited for; the goal (a second) is measured in
// bench/.
constexpr int kCloseLimitMs = 15000;

class WindowJobsTest : public ::testing::Test {
protected:
    WindowJobsTest()
    {
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        context.hosts = ServiceHosts{host, host};
        context.searchKeyword = [] { return std::string("x"); };
    }

    // The server has seen `requests` requests and holds `open` connections open.
    bool ServerSees(size_t requests, int open)
    {
        return RunEventsUntil(
            [&] {
                return server.Requests().size() == requests && server.OpenConnections() == open;
            },
            kCloseLimitMs);
    }

    // Every request waits for an answer that never comes.
    RawHttpServer server{[](const RecordedRequest&) {
        ScriptedResponse silent;
        silent.neverAnswer = true;
        return silent;
    }};
    FakeSystem system;
    FakeDesktop desktop;
    FakeWindows windows;
    SongListStore songs;
    SaveFolder folder{FindSettingsLocation(system)};
    AppContext context{system, desktop, songs, folder, {}, {}, {}};
};

TEST_F(WindowJobsTest, ANewerSearchClosesTheOldersConnection)
{
    QWidget window;
    auto* search = new WindowSearch(context, &window);
    search->Start();
    ASSERT_TRUE(ServerSees(1, 1));
    search->Start();
    // Only the newer search's connection stays open.
    EXPECT_TRUE(ServerSees(2, 1));
    EXPECT_TRUE(search->Waiting());
}

// The artist picture of a preview the user stopped, closed or replaced is not waited for.
TEST_F(WindowJobsTest, APreviewThatIsStoppedClosedOrReplacedClosesThePicturesConnection)
{
    enum class Way { Stop, Close, Replace };
    for (const Way way : {Way::Stop, Way::Close, Way::Replace}) {
        SCOPED_TRACE(static_cast<int>(way));
        const size_t before = server.Requests().size();
        QWidget owner;
        auto* preview =
            new PreviewWindow(&owner, context, windows, std::make_unique<FakeMediaPlayer>());
        songs.ClearRows();
        for (const char* name : {"/first.jpg", "/second.jpg"}) {
            const int row = songs.AppendRow({});
            songs.SetCell(row, kColumnName, Gbk("晴天"));
            songs.SetCell(row, kColumnSinger, Gbk("周杰伦"));
            songs.SetCell(row, kColumnPicture, server.Url(name));
            songs.SetCell(row, kColumnAac, "http://media.test/qingtian.aac");
        }
        songs.SetSelectedRow(0);
        preview->PreviewSong();
        ASSERT_TRUE(ServerSees(before + 1, 1));
        switch (way) {
        case Way::Stop:
            preview->StopPreview();
            break;
        case Way::Close:
            preview->close();
            break;
        case Way::Replace:
            songs.SetSelectedRow(1);
            preview->PreviewSong();
            break;
        }
        EXPECT_TRUE(
            ServerSees(before + (way == Way::Replace ? 2 : 1), way == Way::Replace ? 1 : 0));
    }
}

} // namespace
} // namespace zevo::test
