// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fault_fixture.h"

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/file_services.h"
#include "text/gbk.h"

namespace zevo::test {
namespace {

// Poll returns a positive count for hang-up or error as well as for data, so true means the
// descriptor is ready, not that bytes are waiting; false on time-out.
bool WaitReadable(int fd, int ms)
{
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, ms) > 0;
}

} // namespace

// Keys are paths relative to root and values are file bytes, for regular files only; a walk error
// ends the scan, so a missing root gives an empty map.
FileContents ReadTree(const std::string& root)
{
    FileContents files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file())
            files[std::filesystem::relative(it->path(), root).string()] =
                ReadFileBytes(it->path().string());
    }
    return files;
}

// The fields go in unescaped between single quotes; albumid and formats are fixed. One record
// gives total '1' and a list holding one object, and no records give total '0' and an empty list.
std::string FormatSearchAnswer(const std::vector<AnswerRecord>& records)
{
    std::string answer =
        "try {var jsondata={'total':'" + std::to_string(records.size()) + "','list':[";
    for (size_t i = 0; i < records.size(); ++i) {
        const AnswerRecord& r = records[i];
        if (i > 0)
            answer += ",";
        answer += "{'rid':'" + r.rid + "','songName':'" + r.name + "','album':'" + r.album
                  + "','albumid':'7','formats':'MP3128','artist':'" + r.artist + "'}";
    }
    answer += "]};song(jsondata);}catch(e){jsonError(e)}";
    return answer;
}

bool IsWellFormedGbk(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
            continue;
        // A lead byte must be in 0x81–0xFE and must have a byte after it; for example, a text
        // ending in a lone 0xD6 fails.
        if (byte == 0x80 || byte == 0xFF || i + 1 == text.size())
            return false;
        const auto trail = static_cast<unsigned char>(text[++i]);
        // The trail byte must be in 0x40–0xFE, excluding 0x7F; "\xD6\xD0" passes, "\xD6\x7F"
        // fails.
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}

PacedServer::PacedServer(std::string head, std::string body, int gapMs)
    : m_head(std::move(head)), m_body(std::move(body)), m_gapMs(gapMs)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address is zeroed, so port 0 is bound and the kernel picks a free port; getsockname then
    // reads back which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listenFd < 0
        || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 8) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // After a failure no thread starts and m_port keeps its initial value.
        ADD_FAILURE() << "no loopback listener";
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

PacedServer::~PacedServer()
{
    // Serve and Pause check the flag at least every 20 ms, so the join returns soon even in the
    // middle of a paced body.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

std::string PacedServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

bool PacedServer::Pause(int ms) const
{
    // The wait is cut into 10 ms sleeps so a stop is noticed quickly; with ms at 0 the loop is
    // skipped and only the flag is checked.
    for (int waited = 0; waited < ms; waited += 10) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_stopping;
}

void PacedServer::Serve()
{
    // Connections are served one at a time, and the request's content is never parsed.
    while (!m_stopping) {
        if (!WaitReadable(m_listenFd, 20))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string request;
        char chunk[2048];
        // Reading ends at the blank line after the headers, or when the peer closes, and the head
        // is still sent in that case.
        while (request.find("\r\n\r\n") == std::string::npos && !m_stopping) {
            if (!WaitReadable(fd, 20))
                continue;
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            request.append(chunk, static_cast<size_t>(got));
        }
        // MSG_NOSIGNAL turns writing to a closed peer into an error rather than SIGPIPE; a failed
        // send ends this connection.
        bool sent = ::send(fd, m_head.data(), m_head.size(), MSG_NOSIGNAL)
                    == static_cast<ssize_t>(m_head.size());
        for (size_t i = 0; sent && i < m_body.size(); ++i)
            sent = Pause(m_gapMs) && ::send(fd, &m_body[i], 1, MSG_NOSIGNAL) == 1;
        ::close(fd);
    }
}

ImmutableFolder::ImmutableFolder(std::string path) : m_path(std::move(path))
{
    // Active records success, so the destructor clears the attribute only when this object set it.
    m_active = SetImmutable(true);
}

ImmutableFolder::~ImmutableFolder()
{
    if (m_active)
        SetImmutable(false);
}

bool ImmutableFolder::SetImmutable(bool on)
{
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; the folder's other attribute flags are written back as
        // they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

FaultTest::FaultTest()
{
    m_root = MakeTemporaryDirectory("zevo-faults-");
    m_saveDir = m_root + "/save";
    // When no temporary directory could be made, m_root is empty and no save folder is created.
    if (!m_root.empty())
        std::filesystem::create_directory(m_saveDir);
    m_saveFolder.Set(FilePath(m_saveDir));
}

FaultTest::~FaultTest()
{
    // Workers hold the context; they end before it does.
    m_system.JoinThreads();
    // Errors are ignored, so a tree that cannot be fully removed never fails the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void FaultTest::PointHostsAt(const std::string& host)
{
    // The same host serves both entries of ServiceHosts.
    m_context.hosts = ServiceHosts{host, host};
}

int FaultTest::AddSelectedRow(const std::string& name, const std::string& singer,
                              const std::string& rid, const Text& status)
{
    const int row = m_songs.AppendRow({});
    // The number column is 1-based: row 0 shows "1". Name and singer are stored as GBK, while the
    // rid is stored as given.
    m_songs.SetCell(row, kColumnNumber, std::to_string(row + 1));
    m_songs.SetCell(row, kColumnName, Gbk(name));
    m_songs.SetCell(row, kColumnSinger, Gbk(singer));
    m_songs.SetCell(row, kColumnRid, rid);
    m_songs.SetCell(row, kColumnMp3OrStatus, status);
    m_songs.SetSelectedRow(row);
    return row;
}

std::vector<Text> FaultTest::MessageTexts() const
{
    std::vector<Text> texts;
    for (const RecordedMessage& message : m_desktop.Messages())
        texts.push_back(message.text);
    return texts;
}

} // namespace zevo::test
