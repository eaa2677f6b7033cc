// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A MainWindow over fake services, with handlers that count their calls and note the
// selected row each one saw.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "gui/main_window.h"
#include "gui/song_list_columns.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/fake_windows.h"

namespace zevo::test {

// Each counter is raised by the matching handler that SetUp installs.
struct HandlerCalls {
    int search = 0;
    int startResolution = 0;
    int preview = 0;
    int download = 0;
    int copyAddress = 0;
    int locateFile = 0;
    // SelectedRow as each list gesture handler saw it.
    std::vector<int> selectedAtResolution;
};

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainWindowHandlers handlers;
        handlers.search = [this] { ++calls.search; };
        handlers.startResolution = [this] {
            ++calls.startResolution;
            // The store's selected row is read at call time, which lets the tests check that a
            // gesture updated the selection before the handler ran.
            calls.selectedAtResolution.push_back(songs.SelectedRow());
        };
        handlers.preview = [this] { ++calls.preview; };
        handlers.download = [this] { ++calls.download; };
        handlers.copyAddress = [this] { ++calls.copyAddress; };
        handlers.locateFile = [this] { ++calls.locateFile; };
        window =
            std::make_unique<MainWindow>(system, desktop, windows, saveFolder, songs, handlers);
    }
    // The window is destroyed here, while the fakes and the store it was built over still exist.
    void TearDown() override { window.reset(); }

    void ShowAndActivate()
    {
        window->show();
        window->activateWindow();
        // An active window is required for focus and for the keyboard tests.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Rows numbered "1", "2", ... with song names "song <n>".
    void FillRows(int count)
    {
        songs.ClearRows();
        for (int i = 0; i < count; ++i) {
            const int row = songs.AppendRow({});
            songs.SetCell(row, kColumnNumber, std::to_string(row + 1));
            songs.SetCell(row, kColumnName, "song " + std::to_string(row + 1));
        }
        // This runs the model's pending sync, so the view shows the rows before the caller
        // inspects it.
        QCoreApplication::processEvents();
    }

    FakeSystem system;

    FakeDesktop desktop;
    FakeWindows windows;
    // This is built from `system`, so `system` has to be declared above this member.
    SaveFolder saveFolder{FindSettingsLocation(system)};
    SongListStore songs;
    HandlerCalls calls;
    std::unique_ptr<MainWindow> window;
};

} // namespace zevo::test
