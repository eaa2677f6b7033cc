// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How `get` shows its songs. On a terminal: one live line per song still to finish (name,
// percentage, the rate of the last seconds or "stalled N s" or "reconnecting (k/6)", then
// the row's status in the program's words), redrawn in place and
// never more than the screen holds; a finished song's line is printed once above them,
// for good. In a pipe: one tab-separated line per song as it finishes: number, status,
// song, singer, file.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/song_list_store.h"
#include "os/job_threads.h"

namespace zevo::cli {

class DownloadBoard {
public:
    // `live` redraws lines in place on `out`, a terminal; otherwise lines are appended.
    DownloadBoard(const SongListStore& songs, std::FILE* out, bool live);
    ~DownloadBoard();
    DownloadBoard(const DownloadBoard&) = delete;
    DownloadBoard& operator=(const DownloadBoard&) = delete;

    // Adds the song of `row` (0-based) before Start; returns its index on the board.
    int Add(int row);
    // Shows the lines and, when live, redraws them until Stop.
    void Start();
    void Stop();

    void Transfer(int index, long long received, long long total);
    // The song's connection broke and reconnect `reconnect` of `maxReconnects` is under way;
    // the line says so until bytes flow again.
    void Reconnecting(int index, int reconnect, int maxReconnects);
    // The song's final status (GBK) and, when known, the file it lies in.
    void Finish(int index, const Text& status, const FilePath& file);

private:
    struct Song {
        int row = 0;
        Text name;
        Text singer;
        std::string label; // "singer - song" as shown, cut to the name column
        long long received = 0;
        long long total = -1;
        bool transferring = false;
        // The byte counts of the last few seconds, oldest first, for the current rate.
        std::deque<std::pair<std::chrono::steady_clock::time_point, long long>> recent;
        std::chrono::steady_clock::time_point lastGrowth; // when the last bytes came
        int reconnect = 0; // the reconnect under way, 0 while bytes flow
        int maxReconnects = 0;
        bool finished = false;
        Text status;
    };

    std::string LineOf(const Song& song, int nameWidth) const;
    // The rate of the last seconds, or that the song stalls or reconnects.
    static std::string Pace(const Song& song);
    std::string Frame();
    void Redraw();
    void RedrawUntilStopped();

    const SongListStore& m_songs;
    std::FILE* m_out;
    const bool m_live;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    int m_drawnLines = 0; // live lines the last frame left under the cursor
    std::vector<Song> m_board;
    std::vector<int> m_toPrint; // finished songs whose lines are not printed yet, in order
    // The redraw's job; a board that cannot start one draws its lines only as songs end.
    JobThreads m_redraw;
    bool m_redrawing = false;
};

// Whether `file` is a terminal that understands cursor movement.
bool IsLiveTerminal(std::FILE* file);

} // namespace zevo::cli
