// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/download_board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/terminal_text.h"

namespace zevo::cli {
namespace {

constexpr auto kRedrawPeriod = std::chrono::milliseconds(150);
constexpr int kMaxNameWidth = 40;
// The rate shown is that of the last seconds; a song with no new byte for a while says so.
constexpr auto kRateWindow = std::chrono::seconds(5);
constexpr auto kStalledAfter = std::chrono::seconds(3);
constexpr winsize kDefaultSize{24, 80, 0, 0};

winsize TerminalSize(std::FILE* file)
{
    winsize size{};
    if (::ioctl(::fileno(file), TIOCGWINSZ, &size) != 0)
        return kDefaultSize;
    if (size.ws_row == 0)
        size.ws_row = kDefaultSize.ws_row;
    if (size.ws_col == 0)
        size.ws_col = kDefaultSize.ws_col;
    return size;
}

std::string Percentage(long long received, long long total)
{
    if (total <= 0)
        return "  --";
    char text[8];
    std::snprintf(text, sizeof text, "%3lld%%", std::min(received, total) * 100 / total);
    return text;
}

std::string Rate(double bytesPerSecond)
{
    static constexpr const char* kUnits[] = {"B/s", "KB/s", "MB/s", "GB/s"};
    size_t unit = 0;
    while (bytesPerSecond >= 1024 && unit + 1 < std::size(kUnits)) {
        bytesPerSecond /= 1024;
        ++unit;
    }
    char text[24];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytesPerSecond,
                  kUnits[unit]);
    return text;
}

std::string Label(const Text& singer, const Text& name)
{
    return ShownTextWithin(singer + " - " + name, kMaxNameWidth);
}

// One line of the board's frame, cut so that it never wraps.
std::string FrameLine(const std::string& line, int columns)
{
    return "\r" + FitToWidth(line, columns) + "\x1b[K\n";
}

} // namespace

bool IsLiveTerminal(std::FILE* file)
{
    const char* term = std::getenv("TERM");
    return ::isatty(::fileno(file)) == 1 && term && *term && std::strcmp(term, "dumb") != 0;
}

DownloadBoard::DownloadBoard(const SongListStore& songs, std::FILE* out, bool live)
    : m_songs(songs), m_out(out), m_live(live)
{
}

DownloadBoard::~DownloadBoard()
{
    Stop();
}

int DownloadBoard::Add(int row)
{
    Song song;
    song.row = row;
    song.name = m_songs.GetCell(row, kColumnName);
    song.singer = m_songs.GetCell(row, kColumnSinger);
    song.label = Label(song.singer, song.name);
    m_board.push_back(std::move(song));
    return static_cast<int>(m_board.size()) - 1;
}

void DownloadBoard::Start()
{
    if (!m_live)
        return;
    Redraw();
    m_redrawing = m_redraw.Start([this] { RedrawUntilStopped(); });
}

void DownloadBoard::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_redrawing) {
        m_redraw.JoinAll();
        m_redrawing = false;
        Redraw();
    }
}

void DownloadBoard::Transfer(int index, long long received, long long total)
{
    std::lock_guard lock(m_mutex);
    Song& song = m_board[static_cast<size_t>(index)];
    const auto now = std::chrono::steady_clock::now();
    song.transferring = true;
    // A song that starts again from zero counts its rate afresh.
    if (!song.recent.empty() && received < song.recent.back().second)
        song.recent.clear();
    if (song.recent.empty() || received != song.recent.back().second) {
        song.lastGrowth = now;
        song.reconnect = 0;
    }
    song.received = received;
    song.total = total;
    song.recent.emplace_back(now, received);
    // One sample older than the window stays, so the window is always spanned.
    while (song.recent.size() > 2 && now - song.recent[1].first >= kRateWindow)
        song.recent.pop_front();
}

void DownloadBoard::Reconnecting(int index, int reconnect, int maxReconnects)
{
    std::lock_guard lock(m_mutex);
    Song& song = m_board[static_cast<size_t>(index)];
    song.reconnect = reconnect;
    song.maxReconnects = maxReconnects;
}

std::string DownloadBoard::Pace(const Song& song)
{
    if (song.reconnect > 0)
        return "reconnecting (" + std::to_string(song.reconnect) + "/"
               + std::to_string(song.maxReconnects) + ")";
    const auto now = std::chrono::steady_clock::now();
    const auto quiet = now - song.lastGrowth;
    if (quiet >= kStalledAfter)
        return "stalled "
               + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(quiet).count())
               + " s";
    if (song.recent.empty())
        return Rate(0);
    // What came over the window up to now: a line that slows shows it at once.
    const auto& [since, before] = song.recent.front();
    const double seconds = std::max(std::chrono::duration<double>(now - since).count(), 0.001);
    return Rate(static_cast<double>(song.recent.back().second - before) / seconds);
}

void DownloadBoard::Finish(int index, const Text& status, const FilePath& file)
{
    std::lock_guard lock(m_mutex);
    Song& song = m_board[static_cast<size_t>(index)];
    song.finished = true;
    song.status = status;
    if (m_live) {
        m_toPrint.push_back(index);
        return;
    }
    // A status is a line at most, even when it is a service's answer.
    const std::string line = ShownText(m_songs.GetCell(song.row, kColumnNumber)) + "\t"
                             + ShownMessage(status) + "\t" + ShownText(song.name) + "\t"
                             + ShownText(song.singer) + "\t" + PipeSafePath(file.Native()) + "\n";
    std::fputs(line.c_str(), m_out);
    std::fflush(m_out);
}

std::string DownloadBoard::LineOf(const Song& song, int nameWidth) const
{
    // Until the song finishes, its status is the row's, as the window's column shows it;
    // an address in its place means it waits for its transfer to start.
    Text status = song.finished ? song.status : m_songs.GetCell(song.row, kColumnMp3OrStatus);
    if (!song.finished && status.find("://") != Text::npos)
        status.clear();
    char number[16];
    std::snprintf(number, sizeof number, "%3s",
                  ShownText(m_songs.GetCell(song.row, kColumnNumber)).c_str());
    std::string line = std::string(number) + "  " + PadToWidth(song.label, nameWidth) + "  ";
    if (song.transferring)
        line += Percentage(song.received, song.total) + "  " + PadToWidth(Pace(song), 10);
    else
        line += std::string(4, ' ') + "  " + std::string(10, ' ');
    return line + "  " + ShownMessage(status);
}

std::string DownloadBoard::Frame()
{
    int nameWidth = 0;
    for (const Song& song : m_board)
        nameWidth = std::max(nameWidth, DisplayWidth(song.label));
    const winsize size = TerminalSize(m_out);
    // One column short of the width, so no line wraps and the cursor moves stay true.
    const int columns = std::max(size.ws_col - 1, 1);
    // The cursor can only go back up over lines still on the screen: the live lines, and
    // the line the cursor rests on under them, fit it.
    const auto room = static_cast<size_t>(std::max(size.ws_row - 1, 1));

    std::string frame;
    if (m_drawnLines > 0)
        frame += "\x1b[" + std::to_string(m_drawnLines) + "A";
    // Songs finished since the last frame take the top lines for good and scroll away.
    for (const int index : m_toPrint)
        frame += FrameLine(LineOf(m_board[static_cast<size_t>(index)], nameWidth), columns);
    m_toPrint.clear();
    std::vector<const Song*> live;
    for (const Song& song : m_board) {
        if (!song.finished)
            live.push_back(&song);
    }
    // The songs to come first; where they do not all fit, the last line counts the rest.
    const size_t shown = live.size() <= room ? live.size() : room - 1;
    for (size_t i = 0; i < shown; ++i)
        frame += FrameLine(LineOf(*live[i], nameWidth), columns);
    if (shown < live.size()) {
        char more[32];
        std::snprintf(more, sizeof more, "  … %zu more", live.size() - shown);
        frame += FrameLine(more, columns);
    }
    // Whatever a longer frame left below.
    frame += "\x1b[J";
    m_drawnLines = static_cast<int>(std::min(live.size(), room));
    return frame;
}

void DownloadBoard::Redraw()
{
    std::string frame;
    {
        std::lock_guard lock(m_mutex);
        frame = Frame();
    }
    std::fputs(frame.c_str(), m_out);
    std::fflush(m_out);
}

void DownloadBoard::RedrawUntilStopped()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopped.wait_for(lock, kRedrawPeriod, [this] { return m_stop; })) {
        lock.unlock();
        Redraw();
        lock.lock();
    }
}

} // namespace zevo::cli
