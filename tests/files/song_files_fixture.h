// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A temporary SaveFolder, a recording song list and fake services wired into an
// AppContext, for the tests of downloads and of the actions on downloaded songs.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "support/closed_port.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/test_files.h"

namespace zevo::test {

// The store, with every write through a RowRef and every progress report recorded.
class RecordingSongList : public SongListStore {
public:
    void SetCell(const RowRef& ref, int column, const Text& text) override;
    void SetStatusWithProgress(const RowRef& ref, const Text& status) override;
    void SetProgress(const RowRef& ref, int percent) override;
    using SongListStore::SetCell;

    // Texts written into column 5 through RowRefs, in order, with or without a bar.
    std::vector<Text> StatusWrites() const;
    std::vector<int> ProgressReports() const;
    // The row's progress at each of those writes, as the view would draw it then.
    std::vector<int> ProgressAtStatusWrites() const;

private:
    void RecordStatusWrite(const RowRef& ref, const Text& text);

    mutable std::mutex m_recordMutex;
    std::vector<Text> m_statusWrites;
    std::vector<int> m_progress;
    std::vector<int> m_progressAtStatusWrites;
};

class SongFilesTest : public ::testing::Test {
protected:
    SongFilesTest();
    ~SongFilesTest() override;

    // Appends a row with these cells and selects it; returns its index.
    int AddSelectedRow(const Text& songName, const Text& singer, const Text& rid,
                       const Text& status);

    // File-system paths (UTF-8) inside the temporary SaveFolder.
    std::string SongPath(const std::string& singerUtf8, const std::string& nameUtf8) const;
    std::string RidPath(const std::string& rid) const;

    // Every entry below the temporary root, relative to it, sorted.
    std::vector<std::string> TreeEntries() const;
    std::vector<Text> MessageTexts() const;

    std::string m_root; // temporary directory that holds the SaveFolder
    std::string m_saveDir; // the SaveFolder, m_root + "/save"
    FakeSystem m_system;
    FakeDesktop m_desktop;
    RecordingSongList m_songs;
    SaveFolder m_saveFolder{FindSettingsLocation(m_system)};
    AppContext m_context{m_system, m_desktop, m_songs, m_saveFolder, {}, {}, {}};
};

} // namespace zevo::test
