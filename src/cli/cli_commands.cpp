#include "cli/cli_commands.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "cli/download_board.h"
#include "cli/pinned_song_list.h"
#include "cli/song_table.h"
#include "cli/terminal_runtime.h"
#include "cli/terminal_text.h"
#include "core/app_context.h"
#include "core/file_services.h"
#include "core/save_folder.h"
#include "core/song_list_store.h"
#include "files/song_actions.h"
#include "files/song_download.h"
#include "files/song_file_names.h"
#include "files/song_tags.h"
#include "lookup/address_resolution.h"
#include "lookup/service_hosts.h"
#include "lookup/song_search.h"
#include "text/codepage.h"
#include "text/gbk.h"

namespace zevo::cli {
namespace {

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "zevo-cli: %s\n", TerminalSafe(text).c_str());
}

// Whether the search listed row `number` (1-based); says so on stderr when not.
bool RowListed(int number, int rowCount)
{
    if (number <= rowCount)
        return true;
    PrintError("there is no row " + std::to_string(number) + "; the search listed "
               + std::to_string(rowCount));
    return false;
}

void PrintMessage(const std::string& shown)
{
    std::fprintf(stderr, "%s\n", shown.c_str());
}

// The shared state of one run: the runtime, the list, SaveFolder and the context the
// routines use, assembled as the window assembles its own.
class Session {
public:
    explicit Session(const Options& options)
        : m_context{m_runtime, m_songs, m_saveFolder, LoadServiceHosts(m_runtime), {}, {}}
    {
        const bool standard = !options.highQuality;
        const std::string keyword = options.keyword;
        m_context.standardQuality = [standard] { return standard; };
        m_context.searchKeyword = [keyword] { return keyword; };
        m_context.writeTags = LoadTagWriting(m_runtime);
        if (options.saveFolder.empty())
            LoadSaveFolder(m_runtime, m_saveFolder);
        else
            m_saveFolder.Set(FilePath(options.saveFolder));
    }

    TerminalRuntime& Runtime() { return m_runtime; }
    SongListStore& Songs() { return m_songs; }
    AppContext& Context() { return m_context; }

    // A context whose selected row is `row`, for routines run on that row.
    AppContext ContextFor(PinnedSongList& pinned)
    {
        return AppContext{m_runtime, pinned, m_saveFolder, m_context.hosts,
                          m_context.standardQuality, m_context.searchKeyword, m_context.writeTags};
    }

    // Runs SearchSongs; false when it did not search (the routine told why).
    bool Search()
    {
        const auto before = m_songs.Generation();
        SearchSongs(m_context);
        return m_songs.Generation() != before;
    }

private:
    TerminalRuntime m_runtime;
    SongListStore m_songs;
    SaveFolder m_saveFolder;
    AppContext m_context;
};

// What one song's routines told on its worker.
class SongNews : public SongListener {
public:
    SongNews(DownloadBoard& board, int index) : m_board(board), m_index(index) {}

    void OnMessage(const Text& text) override
    {
        if (m_message.empty())
            m_message = text;
    }
    void OnTransfer(long long received, long long total) override
    {
        m_board.Transfer(m_index, received, total);
    }
    void OnShowFile(const FilePath& path) override { m_file = path; }

    const Text& Message() const { return m_message; }
    void ClearMessage() { m_message.clear(); }
    const FilePath& File() const { return m_file; }

private:
    DownloadBoard& m_board;
    int m_index;
    Text m_message;
    FilePath m_file;
};

struct SongResult {
    bool done = false;
    Text message;  // what the window would have shown in a box, if anything
};

// Resolves and downloads one row as a click and "下载歌曲" would; done when the song is
// downloaded or its file was already there.
SongResult GetSong(Session& session, int row, DownloadBoard& board, int index)
{
    static const Text alreadyThere = Gbk("别贪心，已经下载过了");
    PinnedSongList pinned(session.Songs(), row);
    AppContext context = session.ContextFor(pinned);
    SongNews news(board, index);
    ListenScope scope(&news);

    ResolveSongAddress(context);
    DownloadSong(context);

    const Text status = session.Songs().GetCell(row, kColumnStatus);
    const Text message = news.Message();
    Text outcome = status;
    bool done = status == StatusDownloaded() || status == StatusRenameByHand();
    if (message == alreadyThere) {
        outcome = alreadyThere;
        done = true;
    } else if (!message.empty()) {
        // No address to download: the row says why ("获取失败"), else the message does.
        outcome = status.empty() || status.find(".mp3") != Text::npos ? message : status;
        done = false;
    }
    if (done) {
        // The file the song lies in, by the rule of "定位歌曲文件".
        news.ClearMessage();
        LocateSongFile(context);
    }
    board.Finish(index, outcome, done ? news.File() : FilePath());
    return SongResult{done, message};
}

int RunGet(Session& session, const Options& options, int rowCount)
{
    DownloadBoard board(session.Songs(), stdout, IsLiveTerminal(stdout));
    std::vector<std::pair<int, int>> work;  // row, board index
    bool allDone = true;
    for (const int number : options.rows) {
        if (!RowListed(number, rowCount)) {
            allDone = false;
            continue;
        }
        work.emplace_back(number - 1, board.Add(number - 1));
    }
    board.Start();
    std::atomic<size_t> next{0};
    std::vector<SongResult> results(work.size());
    std::vector<std::thread> workers;
    const size_t threads = std::min(work.size(), static_cast<size_t>(options.jobs));
    for (size_t i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            for (size_t at = next++; at < work.size(); at = next++)
                results[at] = GetSong(session, work[at].first, board, work[at].second);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    board.Stop();
    // The boxes the window would have shown, once the lines are still: row number first.
    for (size_t at = 0; at < work.size(); ++at) {
        allDone = allDone && results[at].done;
        if (!results[at].message.empty())
            PrintMessage(std::to_string(work[at].first + 1) + ": " + ShownText(results[at].message));
    }
    return allDone ? kExitDone : kExitFailed;
}

int RunUrl(Session& session, const Options& options, int rowCount)
{
    const int number = options.rows.front();
    if (!RowListed(number, rowCount))
        return kExitFailed;
    bool copied = false;
    const bool terminal = ::isatty(::fileno(stdout)) == 1;
    session.Runtime().SetClipboard([&copied, terminal](const Text& address) {
        // Byte for byte in a pipe; never a raw control character on a terminal.
        const std::string shown = terminal ? ShownText(address) : GbkToUtf8(address);
        std::fputs((shown + "\n").c_str(), stdout);
        copied = true;
    });
    PinnedSongList pinned(session.Songs(), number - 1);
    AppContext context = session.ContextFor(pinned);
    ResolveSongAddress(context);
    const Text status = session.Songs().GetCell(number - 1, kColumnStatus);
    if (!status.empty() && status.find(".mp3") == Text::npos)
        session.Runtime().MessageBox(status, kIconInformation);
    CopySongAddress(context);
    return copied ? kExitDone : kExitFailed;
}

} // namespace

int RunCommand(const Options& options)
{
    if (!options.saveFolder.empty()) {
        std::error_code error;
        if (!std::filesystem::is_directory(options.saveFolder, error)) {
            PrintError("--to: " + options.saveFolder + " is not a folder");
            return kExitUsage;
        }
    }
    Session session(options);
    if (!session.Search())
        return kExitUsage;
    const std::vector<SongListStore::Row> rows = session.Songs().Snapshot();
    if (rows.empty())
        return kExitFailed;
    const int rowCount = static_cast<int>(rows.size());
    switch (options.command) {
    case Command::Search: {
        const ListingFormat format = options.json ? ListingFormat::Json
                                     : IsLiveTerminal(stdout) ? ListingFormat::Table
                                                              : ListingFormat::TabSeparated;
        std::fputs(FormatSongListing(rows, format).c_str(), stdout);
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

} // namespace zevo::cli
