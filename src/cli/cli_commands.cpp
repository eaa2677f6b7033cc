// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/cli_commands.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "cli/download_board.h"
#include "cli/song_table.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_text.h"
#include "core/app_context.h"
#include "core/ending_signals.h"
#include "core/file_services.h"
#include "core/proxy_setting.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "files/song_tags.h"
#include "lookup/address_resolution.h"
#include "lookup/service_hosts.h"
#include "lookup/song_search.h"
#include "os/job_threads.h"
#include "text/codepage.h"
#include "text/gbk.h"
#include "web/program_proxy.h"

namespace zevo::cli {
namespace {

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "zevo-cli: %s\n", TerminalSafe(text).c_str());
}

// The row numbers (1-based) of `asked` that the search listed; one line on stderr names
// the others.
std::vector<int> ListedRows(const std::vector<int>& asked, int rowCount)
{
    std::vector<int> listed;
    std::vector<int> missing;
    for (const int number : asked)
        (number <= rowCount ? listed : missing).push_back(number);
    if (!missing.empty())
        PrintError((missing.size() == 1 ? "there is no row " : "there are no rows ")
                   + RowNumbersText(missing) + "; the search listed " + std::to_string(rowCount));
    return listed;
}

void PrintMessage(const std::string& shown)
{
    std::fprintf(stderr, "%s\n", shown.c_str());
}

// The shared state of one run: the system services, the message boxes, the list, SaveFolder
// and the context the routines use, assembled as the window assembles its own.
class Session {
public:
    explicit Session(const Options& options)
        : m_context{m_system, m_messages, m_songs, m_saveFolder, {}, {}, {}}
    {
        // Every setting of this run comes from one read of the settings file.
        const IniFile settings = ReadIniFile(m_saveFolder.Settings().file);
        m_context.hosts = LoadServiceHosts(settings);
        const bool standard = !options.highQuality;
        const std::string keyword = options.keyword;
        m_context.standardQuality = [standard] { return standard; };
        m_context.searchKeyword = [keyword] { return keyword; };
        m_context.writeTags = LoadTagWriting(settings);
        ApplyProxySetting(settings);
        if (!options.proxy.empty())
            SetProgramProxy(options.proxy == kDirectProxy ? Text(kDirectProxy) : options.proxy);
        if (options.saveFolder.empty())
            LoadSaveFolder(m_system, settings, m_saveFolder);
        else
            m_saveFolder.Set(FilePath(options.saveFolder));
    }

    SongListStore& Songs() { return m_songs; }
    AppContext& Context() { return m_context; }

    // Row `row` (0-based) of the list the search filled.
    RowRef Row(int row) const { return RowRef{row, m_songs.Generation()}; }

    // Runs SearchSongs; the routine has told the user what it came to.
    SearchResult Search() { return SearchSongs(m_context); }

private:
    LocalSystem m_system;
    TerminalMessages m_messages;
    SongListStore m_songs;
    SaveFolder m_saveFolder{FindSettingsLocation(m_system)};
    AppContext m_context;
};

struct SongResult {
    bool done = false;
    bool transferred = false; // downloaded by this run
    Text message; // what the window would have shown in a box, if anything
    std::string cause; // why the transfer failed, if it did
};

// Resolves and downloads one row as a click and "下载歌曲" would; done when the song is
// downloaded or its file was already there.
SongResult GetSong(Session& session, int row, DownloadBoard& board, int index)
{
    const RowRef ref = session.Row(row);
    const Text resolved = ResolveRowAddress(session.Context(), ref);
    const SongDownloadResult result = DownloadSongRow(
        session.Context(), ref,
        [&board, index](long long received, long long total) {
            board.Transfer(index, received, total);
        },
        [&board, index](int reconnect, int maxReconnects) {
            board.Reconnecting(index, reconnect, maxReconnects);
        });
    Text outcome;
    bool done = false;
    switch (result.outcome) {
    case SongDownloadOutcome::AlreadyThere:
        outcome = result.message;
        done = true;
        break;
    case SongDownloadOutcome::NoAddress:
        // The resolution says why ("获取失败", an answer without ".mp3").
        outcome = resolved.empty() ? result.message : resolved;
        break;
    case SongDownloadOutcome::Failed:
        outcome = DownloadStatus(result);
        break;
    case SongDownloadOutcome::Downloaded:
    case SongDownloadOutcome::RenameByHand:
        outcome = DownloadStatus(result);
        done = true;
        break;
    }
    board.Finish(index, outcome, done ? result.storedFile : FilePath());
    const bool transferred = result.outcome == SongDownloadOutcome::Downloaded
                             || result.outcome == SongDownloadOutcome::RenameByHand
                             || result.transferred;
    return SongResult{done, transferred, result.message, result.failureCause};
}

// One line for a run of several songs: "9 downloaded, 1 failed: 5".
std::string RunSummary(const std::vector<std::pair<int, int>>& work,
                       const std::vector<SongResult>& results)
{
    int downloaded = 0;
    int there = 0;
    std::vector<int> failed;
    for (size_t at = 0; at < work.size(); ++at) {
        if (results[at].transferred)
            ++downloaded;
        else if (results[at].done)
            ++there;
        else
            failed.push_back(work[at].first + 1);
    }
    std::string line = std::to_string(downloaded) + " downloaded";
    if (there > 0)
        line += ", " + std::to_string(there) + " already there";
    if (!failed.empty())
        line += ", " + std::to_string(failed.size()) + " failed: " + RowNumbersText(failed);
    return line;
}

// How often a waiting thread looks at a cancel that no descriptor announces.
constexpr int kCancelLookMs = 50;

// Ctrl-C, a kill or a closed pipe end the program in the middle of its work: the command's
// job is cancelled, its hidden partial files go with its downloads, and the program then
// ends as the signal would have.
void HandleEndingSignals()
{
    EndOnSignals({SIGINT, SIGTERM, SIGPIPE, SIGHUP});
    // A file size limit (ulimit -f) must fail the write like a full disk does: by default
    // its signal ends the program, and a song that fits untagged goes with the tagged copy.
    ::signal(SIGXFSZ, SIG_IGN);
}

// Waits until every job of `jobs` has returned, passing on the cancel of the job this runs
// in, and an ending signal where this is the main thread.
void WaitForJobs(JobThreads& jobs)
{
    pollfd signalled{EndingSignalFd(), POLLIN, 0};
    while (jobs.Running() > 0) {
        if (CurrentJobCancelled() || EndingSignal() != 0)
            jobs.CancelAll();
        ::poll(&signalled, signalled.fd >= 0 ? 1 : 0, kCancelLookMs);
    }
    jobs.JoinAll();
}

int RunGet(Session& session, const Options& options, int rowCount)
{
    DownloadBoard board(session.Songs(), stdout, IsLiveTerminal(stdout));
    std::vector<std::pair<int, int>> work; // row, board index
    const std::vector<int> listed = ListedRows(options.rows, rowCount);
    bool allDone = listed.size() == options.rows.size();
    for (const int number : listed)
        work.emplace_back(number - 1, board.Add(number - 1));
    board.Start();
    std::atomic<size_t> next{0};
    std::vector<SongResult> results(work.size());
    const auto getSongs = [&] {
        for (size_t at = next++; at < work.size(); at = next++)
            results[at] = GetSong(session, work[at].first, board, work[at].second);
    };
    JobThreads workers;
    const size_t threads = std::min(work.size(), static_cast<size_t>(options.jobs));
    size_t started = 0;
    for (size_t i = 0; i < threads && workers.Start(getSongs); ++i)
        ++started;
    // With no thread to be had, the songs are fetched one by one here.
    if (started == 0 && threads > 0)
        getSongs();
    WaitForJobs(workers);
    board.Stop();
    // The boxes the window would have shown, once the lines are still: row number first.
    for (size_t at = 0; at < work.size(); ++at) {
        allDone = allDone && results[at].done;
        if (!results[at].message.empty())
            PrintMessage(std::to_string(work[at].first + 1) + ": "
                         + ShownMessage(results[at].message));
        if (!results[at].cause.empty())
            PrintMessage(std::to_string(work[at].first + 1) + ": " + results[at].cause);
    }
    if (work.size() > 1)
        PrintMessage(RunSummary(work, results));
    return allDone ? kExitDone : kExitFailed;
}

int RunUrl(Session& session, const Options& options, int rowCount)
{
    if (ListedRows(options.rows, rowCount).empty())
        return kExitFailed;
    const int number = options.rows.front();
    const Text address = ResolveRowAddress(session.Context(), session.Row(number - 1));
    if (address.find(".mp3") == Text::npos) {
        // What the window would show: the row's status, then the copy's refusal.
        if (!address.empty())
            session.Context().messages.MessageBox(address, MessageIcon::Information);
        session.Context().messages.MessageBox(NeedAddressMessage(), MessageIcon::Information);
        return kExitFailed;
    }
    // What the window would copy: byte for byte in a pipe; never a raw control character on
    // a terminal.
    const bool terminal = ::isatty(::fileno(stdout)) == 1;
    const std::string shown = terminal ? ShownText(address) : GbkToUtf8(address);
    std::fputs((shown + "\n").c_str(), stdout);
    return kExitDone;
}

// The command's steps: the search, then what the command does with its list.
int RunCommandSteps(const Options& options)
{
    if (!options.saveFolder.empty()) {
        std::error_code error;
        if (!std::filesystem::is_directory(options.saveFolder, error)) {
            PrintError("--to: " + options.saveFolder + " is not a folder");
            return kExitUsage;
        }
    }
    Session session(options);
    const SearchResult searched = session.Search();
    if (searched.outcome == SearchOutcome::NoKeyword)
        return kExitUsage;
    if (searched.outcome != SearchOutcome::Found)
        return kExitFailed;
    const int rowCount = searched.songCount;
    switch (options.command) {
    case Command::Search: {
        const ListingFormat format = options.json             ? ListingFormat::Json
                                     : IsLiveTerminal(stdout) ? ListingFormat::Table
                                                              : ListingFormat::TabSeparated;
        WriteSongListing(session.Songs().Snapshot(), format, std::cout);
        std::cout.flush();
        return kExitDone;
    }
    case Command::Get:
        return RunGet(session, options, rowCount);
    case Command::Url:
        return RunUrl(session, options, rowCount);
    default:
        return kExitUsage;
    }
}

} // namespace

int RunCommand(const Options& options)
{
    HandleEndingSignals();
    // The command runs as a job, so that a signal can cancel whatever it waits for; this
    // thread waits for the signal.
    std::atomic<int> status{kExitFailed};
    JobThreads command;
    if (!command.Start([&status, &options] { status = RunCommandSteps(options); })) {
        PrintError("no thread could be started");
        return kExitFailed;
    }
    WaitForJobs(command);
    EndAsTheSignalWould();
    return status;
}

} // namespace zevo::cli
