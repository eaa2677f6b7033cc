#include "song_files_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/core/file_services.h"

namespace zevo::test {

void RecordingSongList::SetCell(const RowRef& ref, int column, const Text& text)
{
    if (column == kColumnStatus) {
        std::lock_guard lock(m_recordMutex);
        m_statusWrites.push_back(text);
    }
    SongListStore::SetCell(ref, column, text);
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
    std::lock_guard lock(m_recordMutex);
    return m_statusWrites;
}

std::vector<int> RecordingSongList::ProgressReports() const
{
    std::lock_guard lock(m_recordMutex);
    return m_progress;
}

SongFilesTest::SongFilesTest()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zevo-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary directory";
    m_root = pattern;
    m_saveDir = m_root + "/save";
    std::filesystem::create_directory(m_saveDir);
    m_saveFolder.Set(TextFromFileSystemName(m_saveDir));
}

SongFilesTest::~SongFilesTest()
{
    m_runtime.JoinThreads();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

int SongFilesTest::AddSelectedRow(const Text& songName, const Text& singer, const Text& rid,
                                  const Text& status)
{
    const int row = m_songs.AppendRow();
    m_songs.SetCell(row, kColumnNumber, std::to_string(row + 1));
    m_songs.SetCell(row, kColumnName, songName);
    m_songs.SetCell(row, kColumnSinger, singer);
    m_songs.SetCell(row, kColumnRid, rid);
    m_songs.SetCell(row, kColumnStatus, status);
    m_songs.SetSelectedRow(row);
    return row;
}

std::string SongFilesTest::SongPath(const std::string& singerUtf8,
                                    const std::string& nameUtf8) const
{
    return m_saveDir + "/" + singerUtf8 + " - " + nameUtf8 + ".mp3";
}

std::string SongFilesTest::RidPath(const std::string& rid) const
{
    return m_saveDir + "/" + rid + ".mp3";
}

std::vector<std::string> SongFilesTest::TreeEntries() const
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        entries.push_back(std::filesystem::relative(entry.path(), m_root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<Text> SongFilesTest::MessageTexts() const
{
    std::vector<Text> texts;
    for (const RecordedMessage& message : m_runtime.Messages()) {
        EXPECT_EQ(message.icon, kIconInformation) << message.text;
        texts.push_back(message.text);
    }
    return texts;
}

std::string ReadWholeFile(const std::string& path, bool* exists)
{
    std::ifstream in(path, std::ios::binary);
    if (exists)
        *exists = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTestFile(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
}

std::string PatternBytes(size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

ClosedPort::ClosedPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "no free loopback port";
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string ClosedPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

} // namespace zevo::test

namespace zevo::test {

SilentListener::SilentListener()
{
    if (::listen(m_fd, 8) != 0)
        ADD_FAILURE() << "cannot listen on the loopback port";
}

bool SilentListener::HadConnection() const
{
    pollfd waiting{m_fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

} // namespace zevo::test
