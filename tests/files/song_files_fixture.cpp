// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "song_files_fixture.h"

#include <algorithm>
#include <filesystem>

#include "core/file_services.h"

namespace zevo::test {

// Reads the row's progress before taking the record lock, so each status write is paired with the
// progress the store held just before the write.
void RecordingSongList::RecordStatusWrite(const RowRef& ref, const Text& text)
{
    const int progress = GetProgress(ref.row);
    std::lock_guard lock(m_recordMutex);
    m_statusWrites.push_back(text);
    m_progressAtStatusWrites.push_back(progress);
}

void RecordingSongList::SetCell(const RowRef& ref, int column, const Text& text)
{
    // Only writes to the status column are recorded; every write still reaches the store below.
    if (column == kColumnMp3OrStatus)
        RecordStatusWrite(ref, text);
    // Recording comes first, so ProgressAtStatusWrites shows progress from before the store
    // applies this text.
    SongListStore::SetCell(ref, column, text);
}

void RecordingSongList::SetStatusWithProgress(const RowRef& ref, const Text& status)
{
    RecordStatusWrite(ref, status);
    SongListStore::SetStatusWithProgress(ref, status);
}

void RecordingSongList::SetProgress(const RowRef& ref, int percent)
{
    {
        std::lock_guard lock(m_recordMutex);
        m_progress.push_back(percent);
    }
    SongListStore::SetProgress(ref, percent);
}

std::vector<Text> RecordingSongList::StatusWrites() const
{
    // Returns a copy under the lock, so a test can read it while another thread still records.
    std::lock_guard lock(m_recordMutex);
    return m_statusWrites;
}

std::vector<int> RecordingSongList::ProgressAtStatusWrites() const
{
    std::lock_guard lock(m_recordMutex);
    return m_progressAtStatusWrites;
}

std::vector<int> RecordingSongList::ProgressReports() const
{
    std::lock_guard lock(m_recordMutex);
    return m_progress;
}

SongFilesTest::SongFilesTest()
{
    m_root = MakeTemporaryDirectory("zevo-files-");
    m_saveDir = m_root + "/save";
    // The save directory is only created when a temporary root was made.
    if (!m_root.empty())
        std::filesystem::create_directory(m_saveDir);
    m_saveFolder.Set(FilePath(m_saveDir));
}

SongFilesTest::~SongFilesTest()
{
    // Joins threads before removing the tree, so nothing is still writing into it when it is
    // deleted.
    m_system.JoinThreads();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

int SongFilesTest::AddSelectedRow(const Text& songName, const Text& singer, const Text& rid,
                                  const Text& status)
{
    const int row = m_songs.AppendRow({});
    // The number cell is 1-based: row 0 gets "1".
    m_songs.SetCell(row, kColumnNumber, std::to_string(row + 1));
    m_songs.SetCell(row, kColumnName, songName);
    m_songs.SetCell(row, kColumnSinger, singer);
    m_songs.SetCell(row, kColumnRid, rid);
    m_songs.SetCell(row, kColumnMp3OrStatus, status);
    m_songs.SetSelectedRow(row);
    return row;
}

std::string SongFilesTest::SongPath(const std::string& singerUtf8,
                                    const std::string& nameUtf8) const
{
    // For example, SongPath("周杰伦", "晴天") gives m_saveDir + "/周杰伦 - 晴天.mp3".
    return m_saveDir + "/" + singerUtf8 + " - " + nameUtf8 + ".mp3";
}

std::string SongFilesTest::RidPath(const std::string& rid) const
{
    return m_saveDir + "/" + rid + ".mp3";
}

std::vector<std::string> SongFilesTest::TreeEntries() const
{
    std::vector<std::string> entries;
    // Directories are listed too, so a bare save folder yields {"save"}.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        entries.push_back(std::filesystem::relative(entry.path(), m_root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<Text> SongFilesTest::MessageTexts() const
{
    std::vector<Text> texts;
    for (const RecordedMessage& message : m_desktop.Messages()) {
        // A message with another icon fails the test with its text, but its text is still
        // collected.
        EXPECT_EQ(message.icon, MessageIcon::Information) << message.text;
        texts.push_back(message.text);
    }
    return texts;
}

} // namespace zevo::test
