// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zevo-cli as a user runs it: a copy of the program in a folder of its own beside a
// zevo.ini that points the hosts at the demo service (or a scripted loopback server) and
// downloads into <folder>/downloads.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/terminal_text.h"
#include "cli_process.h"
#include "support/demo_service_process.h"
#include "support/fs_trace.h"
#include "support/loopback_daemon.h"
#include "support/raw_http_server.h"
#include "support/song_tag_reader.h"
#include "support/test_files.h"
#include "support/under_shim.h"

namespace zevo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool HasRawControl(const std::string& text, const std::string& allowed)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7f) && allowed.find(c) == std::string::npos)
            return true;
    }
    return false;
}

// A program folder: zevo-cli, its zevo.ini, an empty downloads folder.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& host) : m_dir(MakeTemporaryDirectory("zevo-cli-"))
    {
        fs::copy_file(ZEVO_CLI, Program());
        fs::create_directory(Downloads());
        std::ofstream(m_dir + "/zevo.ini")
            << "[a]\na=" << Downloads() << "\n[hosts]\nplayer=" << host << "\nconvert=" << host
            << "\n";
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    const std::string& Dir() const { return m_dir; }
    std::string Program() const { return m_dir + "/zevo-cli"; }
    std::string Downloads() const { return m_dir + "/downloads"; }
    std::string Settings() const { return ReadFileBytes(m_dir + "/zevo.ini"); }

    CliRun Pipe(const std::vector<std::string>& args) const
    {
        return RunInPipe(Program(), args, m_dir);
    }
    CliRun Terminal(const std::vector<std::string>& args, int columns = 120, int rows = 40) const
    {
        return RunOnTerminal(Program(), args, m_dir, columns, rows);
    }

    std::vector<std::string> DownloadedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Downloads()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_dir;
};

class CliDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_service = std::make_unique<DemoServiceProcess>(ZEVO_DEMO_SERVICE, "0");
        ASSERT_TRUE(m_service->Started());
        std::string line;
        m_host = m_service->ReadAnnouncedHost(10s, &line);
        ASSERT_FALSE(m_host.empty()) << line;
        m_folder = std::make_unique<ProgramFolder>(m_host);
    }

    std::unique_ptr<DemoServiceProcess> m_service;
    std::string m_host;
    std::unique_ptr<ProgramFolder> m_folder;
};

TEST_F(CliDemoTest, SearchInAPipeGivesTabSeparatedRows)
{
    const CliRun run = m_folder->Pipe({"search", "周杰伦"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\t稻香\t周杰伦\t魔杰座\tMUSIC_6736927\n"
                       "2\t晴天\t周杰伦\t叶惠美\tMUSIC_324244\n"
                       "3\t青花瓷\t周杰伦\t我很忙\tMUSIC_228908\n"
                       "4\t夜曲\t周杰伦\t十一月的萧邦\tMUSIC_440615\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliDemoTest, SearchJsonGivesOneObjectPerRowWithTheCleanedNames)
{
    const CliRun run = m_folder->Pipe({"--json", "search", "garfunkel"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const nlohmann::json row = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(row.at("number"), 1);
    // The window's clean-up: ":" and "/" become spaces, "&" in the singer becomes "、".
    EXPECT_EQ(row.at("song"), "The Sound of Silence  Live 1981");
    EXPECT_EQ(row.at("singer"), "Simon 、 Garfunkel");
    EXPECT_EQ(row.at("album"), "The Concert in Central Park");
    EXPECT_EQ(row.at("rid"), "MUSIC_3419021");
}

TEST_F(CliDemoTest, SearchOnATerminalAlignsTheTable)
{
    const CliRun run = m_folder->Terminal({"search", "周杰伦"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    EXPECT_TRUE(lines[0].starts_with("id ")) << lines[0];
    const auto ridColumn = [](const std::string& line) {
        return cli::DisplayWidth(line.substr(0, line.rfind("  ") + 2));
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].find("MUSIC_") != std::string::npos) << lines[i];
        EXPECT_EQ(ridColumn(lines[i]), ridColumn(lines[0])) << lines[i];
    }
}

TEST_F(CliDemoTest, GetDownloadsTheRowsAndNeverReplacesAFile)
{
    const CliRun run = m_folder->Pipe({"get", "周杰伦", "3", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // A run of several songs ends with one line that counts them.
    EXPECT_EQ(run.err, "2 downloaded\n");
    const std::string dl = m_folder->Downloads();
    // One line per song as it finishes, in any order.
    std::vector<std::string> lines = Lines(run.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1\t下载成功\t稻香\t周杰伦\t" + dl + "/周杰伦 - 稻香.mp3",
                         "3\t下载成功\t青花瓷\t周杰伦\t" + dl + "/周杰伦 - 青花瓷.mp3"}));
    EXPECT_EQ(m_folder->DownloadedFiles(),
              (std::vector<std::string>{"周杰伦 - 稻香.mp3", "周杰伦 - 青花瓷.mp3"}));
    const std::string song = ReadFileBytes(dl + "/周杰伦 - 稻香.mp3");
    EXPECT_GT(song.size(), 1000u);
    // Tagged as the window tags its downloads.
    const SongTagReadBack tags = ReadSongTags(dl + "/周杰伦 - 稻香.mp3");
    EXPECT_EQ(tags.title, "稻香");
    EXPECT_EQ(tags.artist, "周杰伦");
    EXPECT_EQ(tags.pictures.size(), 1u);

    // The file is there: the window's refusal, nothing fetched or replaced, still done.
    WriteFileBytes(dl + "/周杰伦 - 稻香.mp3", "mine");
    const CliRun again = m_folder->Pipe({"get", "周杰伦", "1"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "1\t别贪心，已经下载过了\t稻香\t周杰伦\t" + dl + "/周杰伦 - 稻香.mp3\n");
    EXPECT_EQ(again.err, "1: 别贪心，已经下载过了\n");
    EXPECT_EQ(ReadFileBytes(dl + "/周杰伦 - 稻香.mp3"), "mine");
}

TEST_F(CliDemoTest, GetToAnotherFolderLeavesTheSettingsAlone)
{
    const std::string settings = m_folder->Settings();
    const std::string other = m_folder->Dir() + "/other";
    fs::create_directory(other);
    const CliRun run = m_folder->Pipe({"get", "--to", other, "-j", "1", "beatles", "1-2"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(other + "/The Beatles - Yesterday.mp3")) << run.out;
    EXPECT_TRUE(fs::exists(other + "/The Beatles - Hey Jude.mp3")) << run.out;
    EXPECT_TRUE(m_folder->DownloadedFiles().empty());
    EXPECT_EQ(m_folder->Settings(), settings);

    const CliRun missing = m_folder->Pipe({"get", "--to", other + "/nope", "beatles", "1"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
}

TEST_F(CliDemoTest, AFailedSongMakesTheExitStatusOne)
{
    // The demo's song whose information names no mp3, with a good one beside it.
    const CliRun run = m_folder->Pipe({"get", "消失", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "1\t获取失败\t消失的歌\t无名\t\n");
    EXPECT_EQ(run.err, "1: 请先获取歌曲地址\n");
    EXPECT_TRUE(m_folder->DownloadedFiles().empty());

    const CliRun beyond = m_folder->Pipe({"get", "周杰伦", "2", "9"});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.err.find("no row 9"), std::string::npos) << beyond.err;
    EXPECT_EQ(m_folder->DownloadedFiles(), (std::vector<std::string>{"周杰伦 - 晴天.mp3"}));

    const CliRun nothing = m_folder->Pipe({"search", "nosuchsongatall"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(nothing.err, "没有找到歌曲，尝试减少或者换一个关键词吧\n");
}

// A file size limit (ulimit -f) that the served song fits and its tagged copy does not:
// the song is kept as served, as on a full disk, instead of the program dying by SIGXFSZ
// with both its hidden files left behind.
TEST_F(CliDemoTest, AFileSizeLimitBelowTheTaggedSongKeepsItAsServed)
{
    const std::string song = m_folder->Downloads() + "/周杰伦 - 稻香.mp3";
    ASSERT_EQ(m_folder->Pipe({"get", "周杰伦", "1"}).exitCode, 0);
    const auto taggedSize = fs::file_size(song);
    fs::remove(song);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = taggedSize - 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const CliRun run = m_folder->Pipe({"get", "周杰伦", "1"});
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\t下载成功\t稻香\t周杰伦\t" + song + "\n");
    EXPECT_EQ(m_folder->DownloadedFiles(), std::vector<std::string>{"周杰伦 - 稻香.mp3"});
    EXPECT_TRUE(ReadSongTags(song).pictures.empty());
}

TEST_F(CliDemoTest, RowsPastTheEndAreNamedInOneMessage)
{
    const struct {
        std::vector<std::string> rows;
        std::string message;
    } cases[] = {
        {{"4-100000"}, "zevo-cli: there are no rows 5-100000; the search listed 4\n"},
        {{"9", "4", "20-30", "10"},
         "zevo-cli: there are no rows 9, 20-30, 10; the search listed 4\n"},
        {{"4", "5"}, "zevo-cli: there is no row 5; the search listed 4\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"get", "周杰伦"};
        args.insert(args.end(), c.rows.begin(), c.rows.end());
        const CliRun run = m_folder->Pipe(args);
        // Row 4 is fetched (or already there); the rows asked for that do not exist fail the run.
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(c.rows);
        EXPECT_EQ(run.err, c.message);
        EXPECT_NE(run.out.find("\t下载成功\t夜曲\t"), std::string::npos) << run.out;
        EXPECT_EQ(m_folder->DownloadedFiles(), (std::vector<std::string>{"周杰伦 - 夜曲.mp3"}));
        fs::remove(m_folder->Downloads() + "/周杰伦 - 夜曲.mp3");
    }
}

TEST_F(CliDemoTest, UrlPrintsTheAddressCopySongAddressCopies)
{
    const struct {
        std::vector<std::string> args;
        std::string address;
    } cases[] = {
        {{"url", "周杰伦", "2"}, "/resource/n1/70/17/324244.mp3"},
        {{"url", "--hq", "周杰伦", "2"}, "/resource/n2/70/17/324244-320.mp3"},
    };
    for (const auto& c : cases) {
        const CliRun run = m_folder->Pipe(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "http://" + m_host + c.address + "\n");
        EXPECT_EQ(run.err, "");
    }

    const CliRun unresolved = m_folder->Pipe({"url", "消失", "1"});
    EXPECT_EQ(unresolved.exitCode, 1);
    EXPECT_EQ(unresolved.out, "");
    EXPECT_EQ(unresolved.err, "获取失败\n请先获取歌曲地址\n");
}

// Output that never reached its reader is no success: a full disk behind the redirection
// (/dev/full) must not exit with 0 as if the address or the table had been handed over.
TEST_F(CliDemoTest, OutputThatCannotBeWrittenIsNoSuccess)
{
    const struct {
        std::string command;
        int exitCode;
    } cases[] = {
        {"exec ./zevo-cli url 周杰伦 2", 1},
        {"exec ./zevo-cli search 周杰伦", 1},
        {"exec ./zevo-cli --version", 1},
        {"exec ./zevo-cli url 消失 1", 1}, // failed anyway: stays 1
        {"exec ./zevo-cli url", 2}, // a usage error stays one
    };
    for (const auto& c : cases) {
        const CliRun run = RunInPipe("/bin/sh", {"-c", c.command + " >/dev/full"}, m_folder->Dir());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.command << "\n" << run.err;
    }
    // The same commands with a reader behind stdout succeed.
    EXPECT_EQ(
        RunInPipe("/bin/sh", {"-c", "exec ./zevo-cli url 周杰伦 2 >/dev/null"}, m_folder->Dir())
            .exitCode,
        0);
}

TEST_F(CliDemoTest, GetOnATerminalShowsOneLiveLinePerSong)
{
    const CliRun run = m_folder->Terminal({"get", "周杰伦", "1-2"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Redrawn in place: the cursor goes back up over the two lines.
    EXPECT_NE(run.out.find("\x1b[2A"), std::string::npos) << run.out;
    // What stays on the terminal: both lines at 100% with a rate and the program's status.
    const std::regex line(R"(\s+\d  周杰伦 - (稻香|晴天)\s+100%  [0-9.]+ [KMG]?B/s\s+下载成功)");
    // Then the line that counts the run.
    std::vector<std::string> shown = TerminalLines(run.out, 40);
    ASSERT_EQ(shown.size(), 3u) << run.out;
    EXPECT_EQ(shown.back(), "2 downloaded");
    shown.pop_back();
    for (const std::string& text : shown)
        EXPECT_TRUE(std::regex_search(text, line)) << text;
}

TEST_F(CliDemoTest, LiveLinesStayWithinASmallScreen)
{
    // Four songs, one at a time, on a screen of four rows: the live lines never fill the
    // screen, and what scrolls away is each finished song once, never a passing frame.
    constexpr int kRows = 4;
    const CliRun run = m_folder->Terminal({"get", "-j", "1", "周杰伦", "1-4"}, 120, kRows);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::regex up("\x1b\\[(\\d+)A");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), up);
         it != std::sregex_iterator(); ++it)
        EXPECT_LT(std::stoi((*it)[1].str()), kRows) << run.out;
    // The first frame: two songs, and a line for the two that do not fit.
    EXPECT_NE(run.out.find("  … 2 more"), std::string::npos) << run.out;
    std::vector<std::string> shown = TerminalLines(run.out, kRows);
    const char* names[] = {"稻香", "晴天", "青花瓷", "夜曲"};
    ASSERT_EQ(shown.size(), std::size(names) + 1) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.back(), "4 downloaded");
    shown.pop_back();
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::regex line("\\s+" + std::to_string(i + 1) + "  周杰伦 - " + names[i]
                              + "\\s+100%  [0-9.]+ [KMG]?B/s\\s+下载成功");
        EXPECT_TRUE(std::regex_search(shown[i], line)) << shown[i];
    }
}

TEST_F(CliDemoTest, LiveLinesNeverWrapOnANarrowTerminal)
{
    // A wrapped line would throw the cursor moves off and smear the frames.
    constexpr int kColumns = 24;
    const CliRun run = m_folder->Terminal({"get", "garfunkel", "1"}, kColumns);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string text = std::regex_replace(run.out, std::regex("\x1b\\[(\\d+A|K|J)|\r"), "");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_LT(cli::DisplayWidth(line), kColumns) << line;
}

TEST_F(CliDemoTest, UsageErrorsExitWithTwoAndAskNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"search"},
        {"get", "周杰伦"},
        {"get", "周杰伦", "2-1"},
        {"url", "周杰伦", "1", "2"},
        {"--bogus", "search", "x"},
        {"search", ""},
    };
    for (const auto& args : cases) {
        const CliRun run = m_folder->Pipe(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);
    }
    EXPECT_TRUE(m_folder->DownloadedFiles().empty());
    const CliRun help = m_folder->Pipe({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: zevo-cli")) << help.out;
}

// A service that answers with control characters in every text it hands out, and whose
// song file is missing.
TEST(CliHostileServiceTest, ControlCharactersNeverReachTheTerminalRaw)
{
    const std::string name = "Red\x1b[31mAlert\x07";
    const std::string singer = "Sing\x1b]0;owned\x07"
                               "er";
    // Known once the server runs; its handler reads it on a connection thread.
    std::atomic<int> port{0};
    RawHttpServer server([&](const RecordedRequest& request) {
        if (request.target.starts_with("/webmusic/getsjplayinfo"))
            return ScriptedResponse::Ok("{'rid':'MUSIC_1','songName':'" + name
                                        + "','album':'Al\x1b[2Jbum','artist':'" + singer + "'}");
        if (request.target.starts_with("/webmusic/st/getNewMuiseByRid"))
            return ScriptedResponse::Ok("<mp3dl>127.0.0.1:" + std::to_string(port.load())
                                        + "</mp3dl><mp3path>gone\x1b[5m.mp3</mp3path>");
        return ScriptedResponse::Status(404, "Not Found", "no such file");
    });
    port = server.Port();
    ProgramFolder folder("127.0.0.1:" + std::to_string(port.load()));

    const CliRun listed = folder.Pipe({"search", "x"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "1\tRed\\x1b[31mAlert\\x07\tSing\\x1b]0;owned\\x07er\tAl\\x1b[2Jbum\tMUSIC_1\n");

    const CliRun table = folder.Terminal({"search", "x"});
    EXPECT_EQ(table.exitCode, 0) << table.out;
    EXPECT_FALSE(HasRawControl(table.out, "\r\n")) << table.out;

    const CliRun json = folder.Pipe({"search", "--json", "x"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_FALSE(HasRawControl(json.out, "\n"));
    EXPECT_EQ(nlohmann::json::parse(json.out).at("song"), name);

    // The download fails: 下载失败, exit status 1, no file left, nothing raw on the terminal.
    const CliRun got = folder.Pipe({"get", "x", "1"});
    EXPECT_EQ(got.exitCode, 1);
    EXPECT_EQ(got.err, "1: server answered 404\n");
    EXPECT_EQ(got.out, "1\t下载失败\tRed\\x1b[31mAlert\\x07\tSing\\x1b]0;owned\\x07er\t\n");
    EXPECT_TRUE(folder.DownloadedFiles().empty());

    const CliRun live = folder.Terminal({"get", "x", "1"});
    EXPECT_EQ(live.exitCode, 1);
    EXPECT_NE(live.out.find("下载失败"), std::string::npos) << live.out;
    // Only the board's own cursor movements: ESC followed by "[1A", "[K" or "[J".
    const std::string without = std::regex_replace(live.out, std::regex("\x1b\\[(1A|K|J)"), "");
    EXPECT_FALSE(HasRawControl(without, "\r\n")) << live.out;

    const CliRun url = folder.Terminal({"url", "x", "1"});
    EXPECT_EQ(url.exitCode, 0) << url.out;
    EXPECT_NE(url.out.find("gone\\x1b[5m.mp3"), std::string::npos) << url.out;
    EXPECT_FALSE(HasRawControl(url.out, "\r\n")) << url.out;
}

// Two songs whose connections break halfway: the first server carries on from where it
// stopped, the second refuses the range. The first is stored whole; the second fails with
// its cause on stderr, and one line counts the run.
TEST(CliCutSongsTest, ACutSongCarriesOnAndAFailedOneSaysWhy)
{
    const std::string song = PatternBytes(400000, 9);
    std::atomic<int> port{0};
    RawHttpServer server([&](const RecordedRequest& request) {
        const std::string& target = request.target;
        if (target.starts_with("/webmusic/getsjplayinfo"))
            return ScriptedResponse::Ok(
                "try {var jsondata={'total':'2','list':[{'rid':'MUSIC_1','songName':'One',"
                "'album':'A','albumid':'7','formats':'MP3128','artist':'S'},{'rid':'MUSIC_2',"
                "'songName':'Two','album':'A','albumid':'7','formats':'MP3128','artist':'S'}]};"
                "song(jsondata);}catch(e){jsonError(e)}");
        if (target.starts_with("/webmusic/st/getNewMuiseByRid"))
            return ScriptedResponse::Ok("<mp3dl>127.0.0.1:" + std::to_string(port.load())
                                        + "</mp3dl><mp3path>" + target.substr(target.size() - 1)
                                        + ".mp3</mp3path>");
        if (!request.Header("Range").empty() && target.ends_with("2.mp3"))
            return ScriptedResponse::Status(416, "Range Not Satisfiable");
        ScriptedResponse answer = ScriptedResponse::ServeFile(request, song, "audio/mpeg");
        if (request.Header("Range").empty()) {
            answer.head += "\r\nContent-Length: " + std::to_string(answer.body.size());
            answer.body.resize(answer.body.size() / 2);
        }
        return answer;
    });
    port = server.Port();
    ProgramFolder folder("127.0.0.1:" + std::to_string(port.load()));

    const CliRun run = folder.Pipe({"get", "x", "1-2"});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "2: server answered 416 to a range\n1 downloaded, 1 failed: 2\n");
    EXPECT_EQ(folder.DownloadedFiles(), std::vector<std::string>{"S - One.mp3"});
    EXPECT_TRUE(ReadFileBytes(folder.Downloads() + "/S - One.mp3") == song);
}

// A service that answers with texts far longer than any terminal line: a song name of a
// megabyte, and a high-quality answer of a megabyte that names no mp3.
class CliLongTextsTest : public ::testing::Test {
protected:
    static constexpr size_t kLong = 1 << 20;

    void SetUp() override
    {
        m_server = std::make_unique<RawHttpServer>([this](const RecordedRequest& request) {
            if (request.target.starts_with("/webmusic/getsjplayinfo"))
                return ScriptedResponse::Ok(
                    "{'rid':'MUSIC_1','songName':'" + m_longName
                    + "','album':'Al','artist':'Singer'},"
                      "{'rid':'MUSIC_2','songName':'Short','album':'Al','artist':'Singer'}");
            if (request.target.starts_with("/webmusic/st/getNewMuiseByRid"))
                return ScriptedResponse::Ok("<mp3dl>127.0.0.1:1</mp3dl><mp3path>a.mp3</mp3path>");
            if (request.target.starts_with("/anti.s"))
                return ScriptedResponse::Ok(std::string(kLong, 'z'));
            return ScriptedResponse::Status(404, "Not Found");
        });
        m_folder = std::make_unique<ProgramFolder>("127.0.0.1:" + std::to_string(m_server->Port()));
    }

    // Wide characters, so a cut that counts bytes or columns wrongly shows.
    const std::string m_longName = [] {
        std::string name;
        while (name.size() < kLong)
            name += "周杰伦";
        return name;
    }();
    std::unique_ptr<RawHttpServer> m_server;
    std::unique_ptr<ProgramFolder> m_folder;
};

TEST_F(CliLongTextsTest, TheTableCutsALongCellWhileThePipeAndJsonKeepItWhole)
{
    const CliRun table = m_folder->Terminal({"search", "x"});
    ASSERT_EQ(table.exitCode, 0);
    EXPECT_LT(table.out.size(), 2000u) << table.out.size();
    std::vector<std::string> lines = Lines(table.out);
    ASSERT_EQ(lines.size(), 3u) << table.out.substr(0, 2000);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LT(cli::DisplayWidth(line), 120) << line;
    }
    EXPECT_NE(lines[1].find("周…"), std::string::npos) << lines[1];
    // Still aligned: the singer column starts at the same terminal column on each row.
    const auto singerColumn = [](const std::string& line) {
        return cli::DisplayWidth(line.substr(0, line.find("Singer")));
    };
    EXPECT_EQ(singerColumn(lines[1]), singerColumn(lines[2]));

    const CliRun pipe = m_folder->Pipe({"search", "x"});
    ASSERT_EQ(pipe.exitCode, 0) << pipe.err;
    EXPECT_EQ(pipe.out,
              "1\t" + m_longName + "\tSinger\tAl\tMUSIC_1\n2\tShort\tSinger\tAl\tMUSIC_2\n");

    const CliRun json = m_folder->Pipe({"search", "--json", "x"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(Lines(json.out).at(0)).at("song"), m_longName);
}

TEST_F(CliLongTextsTest, AHighQualityAnswerWithoutMp3IsCutInMessages)
{
    const std::string cut = std::string(159, 'z') + "…";
    const CliRun url = m_folder->Pipe({"url", "--hq", "x", "2"});
    EXPECT_EQ(url.exitCode, 1);
    EXPECT_EQ(url.out, "");
    EXPECT_EQ(url.err, cut + "\n请先获取歌曲地址\n");

    const CliRun get = m_folder->Pipe({"get", "--hq", "x", "2"});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_EQ(get.out, "2\t" + cut + "\tShort\tSinger\t\n");
    EXPECT_EQ(get.err, "2: 请先获取歌曲地址\n");

    // On a terminal wide enough to show more of it, the status is cut as in a message.
    const CliRun live = m_folder->Terminal({"get", "--hq", "x", "2"}, 400);
    EXPECT_EQ(live.exitCode, 1);
    EXPECT_LT(live.out.size(), 4000u);
    EXPECT_NE(live.out.find("z…"), std::string::npos) << live.out;
}

// A service of one song, "Singer - Song", whose 400000 bytes stop after `stallAfterBytes`
// (-1: never) and then stay silent; with `songDelayMs`, the song's answer starts that late.
class OneSongService {
public:
    explicit OneSongService(long stallAfterBytes, int songDelayMs = 0)
        : m_server([this, stallAfterBytes, songDelayMs](const RecordedRequest& request) {
              if (request.target.starts_with("/webmusic/getsjplayinfo"))
                  return ScriptedResponse::Ok(
                      "{'rid':'MUSIC_1','songName':'Song','album':'Album','artist':'Singer'}");
              if (request.target.starts_with("/webmusic/st/getNewMuiseByRid"))
                  return ScriptedResponse::Ok("<mp3dl>" + Host()
                                              + "</mp3dl><mp3path>song.mp3</mp3path>");
              ScriptedResponse song = ScriptedResponse::Ok(Song(), "audio/mpeg");
              song.stallAfterBytes = stallAfterBytes;
              song.delayMs = songDelayMs;
              return song;
          })
    {
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }
    static std::string Song() { return BinaryPatternBytes(400000); }
    // How often the song itself was asked for.
    int SongRequests() const
    {
        int count = 0;
        for (const RecordedRequest& request : m_server.Requests())
            count += request.target.ends_with("/song.mp3");
        return count;
    }

private:
    RawHttpServer m_server;
};

// Ctrl-C, a kill or a closed pipe in the middle of a transfer: zevo-cli removes its hidden
// partial file on the way out and ends by that signal.
TEST(CliSignalTest, PartialFileGoesWithTheProgram)
{
    // Half the song, then silence: the transfer stays in its partial file.
    const OneSongService service(200000);
    ProgramFolder folder(service.Host());
    const std::string partial = folder.Downloads() + "/.zevo-download-1.part";

    for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(signal);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string program = folder.Program();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("get"),
                                const_cast<char*>("x"), const_cast<char*>("1"), nullptr};
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);

        const auto written = [&partial] {
            std::error_code error;
            const auto size = fs::file_size(partial, error);
            return error ? 0 : size;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The head and most of the body (the head counts towards the 200000 bytes sent).
        while (written() < 190000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_GE(written(), 190000u) << "the transfer did not start";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(folder.DownloadedFiles().empty());
    }
}

} // namespace
} // namespace zevo::test

namespace zevo::test {
namespace {

// Where renames without replacing and links are refused, the song is copied into a file
// made under its own name. A Ctrl-C in the middle of that copy must take the cut file with
// it: left there, the next run would find the song "already downloaded".
TEST(CliSignalTest, CopyIntoTheSongNameCutOffLeavesNoCutSong)
{
    const OneSongService service(-1);
    ProgramFolder folder(service.Host());

    // Plain renames refused as well: the song can only be copied.
    std::vector<std::string> env = EnvironmentWithPreload(
        ZEVO_NO_RENAME_SHIM, {"ZEVO_SHIM_INTERRUPT_COPY=1", "ZEVO_SHIM_NO_RENAME=1"});
    std::vector<char*> envp = EnvironmentPointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string program = folder.Program();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("get"),
                            const_cast<char*>("x"), const_cast<char*>("1"), nullptr};
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(folder.DownloadedFiles(), std::vector<std::string>{});
}

// A search service that fails is said to have failed, on stderr as the window says it, and
// the run ends with status 1; an answer without songs still says that nothing was found.
TEST(CliFailedServiceTest, FailedSearchSaysTheServiceFailedAndExitsOne)
{
    RawHttpServer server([](const RecordedRequest& request) {
        if (request.target.find("key=%35%30%32") != std::string::npos) // "502"
            return ScriptedResponse::Status(502, "Bad Gateway", "<html>bad gateway</html>");
        return ScriptedResponse::Ok("{'abslist':[]}");
    });
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const std::string refused = [] {
        RawHttpServer gone([](const RecordedRequest&) { return ScriptedResponse::Ok(""); });
        return "127.0.0.1:" + std::to_string(gone.Port());
    }();
    const struct {
        const char* what;
        std::string host;
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {"refused search", refused, {"search", "x"}, "连接音乐服务失败，请检查网络后重试\n"},
        {"refused get", refused, {"get", "x", "1"}, "连接音乐服务失败，请检查网络后重试\n"},
        {"a proxy's 502", host, {"search", "502"}, "连接音乐服务失败，请检查网络后重试\n"},
        {"no songs", host, {"url", "none", "1"}, "没有找到歌曲，尝试减少或者换一个关键词吧\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder(c.host);
        const CliRun run = folder.Pipe(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace zevo::test

namespace zevo::test {
namespace {

// How a run stores a song: renameat2 without replacing (the usual file systems), a plain
// rename over a claim made exclusively (no such rename and no links: some network and FUSE
// file systems), or a copy into that claim (not even a plain rename).
struct FileSystemKind {
    const char* what;
    bool shim; // under the shim that refuses renameat2 and links
    std::vector<std::string> shimEnvironment; // and what else it is to refuse
};

const FileSystemKind kFileSystems[] = {
    {"renameat2", false, {}},
    {"claim and rename", true, {}},
    {"claim and copy", true, {"ZEVO_SHIM_NO_RENAME=1"}},
};

std::vector<std::string> RunEnvironment(const FileSystemKind& kind,
                                        const std::vector<std::string>& more = {})
{
    std::string preload;
    if (std::find(more.begin(), more.end(), "TRACE") != more.end())
        preload = ZEVO_FS_TRACE_SHIM;
    std::vector<std::string> extra;
    for (const std::string& line : more) {
        if (line != "TRACE")
            extra.push_back(line);
    }
    if (kind.shim) {
        preload += (preload.empty() ? "" : " ") + std::string(ZEVO_NO_RENAME_SHIM);
        extra.insert(extra.end(), kind.shimEnvironment.begin(), kind.shimEnvironment.end());
    }
    if (preload.empty() && extra.empty())
        return {};
    std::vector<std::string> env = EnvironmentWithPreload(preload, extra);
    if (preload.empty())
        env.erase(env.begin());
    return env;
}

// Two zevo-cli runs fetch the same song into one folder at once, from a service that
// answers slowly: one transfers it, the other waits for it and finds it there. Before,
// both transferred it, and one stored a second copy under the rid name.
TEST(CliOneSongTest, TwoRunsOfOneSongTransferItOnce)
{
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.what);
        const OneSongService service(-1, 1500);
        ProgramFolder folder(service.Host());
        const std::vector<std::string> env = RunEnvironment(kind);
        CliRun runs[2];
        std::thread other([&] {
            runs[1] = RunInPipe(folder.Program(), {"get", "x", "1"}, folder.Dir(), 20000, env);
        });
        runs[0] = RunInPipe(folder.Program(), {"get", "x", "1"}, folder.Dir(), 20000, env);
        other.join();

        const std::string song = folder.Downloads() + "/Singer - Song.mp3";
        EXPECT_EQ(service.SongRequests(), 1);
        EXPECT_EQ(folder.DownloadedFiles(), std::vector<std::string>{"Singer - Song.mp3"});
        EXPECT_TRUE(ReadFileBytes(song) == OneSongService::Song());
        std::vector<std::string> lines;
        for (const CliRun& run : runs) {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            lines.push_back(run.out + run.err);
        }
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{"1\t下载成功\tSong\tSinger\t" + song + "\n",
                                                   "1\t别贪心，已经下载过了\tSong\tSinger\t" + song
                                                       + "\n1: 别贪心，已经下载过了\n"}));
    }
}

// Every name a download gives a song is durable before the run reports it: the song's data
// synced before the rename or link shows it (or, for a copy, before the report), the folder
// synced after, both before the line is printed. And every state a power cut could leave on
// the way shows the song whole or not at all; only the fallbacks leave a short window,
// which the test bounds.
TEST(CliOneSongTest, EveryNameIsDurableBeforeItIsReported)
{
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.what);
        const OneSongService service(-1);
        ProgramFolder folder(service.Host());
        const std::string trace = folder.Dir() + "/trace.log";
        const CliRun run = RunInPipe(folder.Program(), {"get", "x", "1"}, folder.Dir(), 20000,
                                     RunEnvironment(kind, {"TRACE", "ZEVO_TRACE_FILE=" + trace}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string song = folder.Downloads() + "/Singer - Song.mp3";
        ASSERT_EQ(run.out, "1\t下载成功\tSong\tSinger\t" + song + "\n");

        const std::vector<TraceCall> calls = ReadTrace(trace);
        const std::vector<NamedFile> named = NamesMadeIn(calls, folder.Downloads(), ".mp3");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(calls.size());
        const NamedFile& file = named[0];
        EXPECT_EQ(file.path, song);
        EXPECT_GT(file.dataSyncedAt, 0u) << "the song's data is never synced";
        if (file.namedByMove) {
            EXPECT_LT(file.dataSyncedAt, file.namedAt) << "synced after its name showed it";
        }
        EXPECT_GT(file.folderSyncedAt, file.namedAt) << "the folder is not synced after";
        EXPECT_GT(file.reportedAt, file.folderSyncedAt) << "reported before it was durable";

        // The crash states: the song whole, or not there. With the claim the window is the
        // one step between making the claim and moving the song over it; with the copy, the
        // copy itself. Beyond the last step the song is whole in every state.
        const std::vector<CrashState> states = CrashStates(calls, folder.Downloads(), ".mp3");
        ScratchFolder scratch("zevo-crash-");
        const auto cut = StatesWithCutFiles(states, scratch.Path(), ".mp3", OneSongService::Song());
        size_t claimedAt = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == "open" && calls[i].fields.size() >= 2
                && calls[i].fields[1] == song) {
                claimedAt = i + 1;
                break;
            }
        }
        for (const auto& [state, name] : cut) {
            EXPECT_TRUE(kind.shim) << "a cut song after call " << state.after;
            EXPECT_GE(state.after, claimedAt) << name;
            EXPECT_LE(state.after,
                      file.dataSyncedAt > file.namedAt ? file.dataSyncedAt : file.namedAt)
                << name;
        }
        EXPECT_GE(states.size(), 2u) << "no state without and none with the song";
        std::printf("%s: %zu calls, %zu crash states, %zu with a cut song\n", kind.what,
                    calls.size(), states.size(), cut.size());
    }
}

// A device that reports a failed sync (EIO) has not stored the song: "下载失败", exit
// status 1, and no file left under any name.
TEST(CliOneSongTest, AFailingSyncIsAFailedDownload)
{
    for (const FileSystemKind& kind : kFileSystems) {
        SCOPED_TRACE(kind.what);
        const OneSongService service(-1);
        ProgramFolder folder(service.Host());
        FileSystemKind failing = kind;
        failing.shim = true;
        failing.shimEnvironment.push_back("ZEVO_SHIM_FAIL_SYNC=1");
        const CliRun run = RunInPipe(folder.Program(), {"get", "x", "1"}, folder.Dir(), 20000,
                                     RunEnvironment(failing));
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.out, "1\t下载失败\tSong\tSinger\t\n");
        EXPECT_EQ(folder.DownloadedFiles(), std::vector<std::string>{});
    }
}

// A run that finds every song there already still takes the leftovers of killed runs away
// (partial files and song locks nobody holds), and only those: names zevo never makes stay.
TEST(CliOneSongTest, ARunWithEverySongThereStillCleansTheFolder)
{
    const OneSongService service(-1);
    ProgramFolder folder(service.Host());
    const std::string dl = folder.Downloads() + "/";
    WriteFileBytes(dl + "Singer - Song.mp3", "mine");
    const std::vector<std::string> leftovers = {".zevo-download-1.part", ".zevo-download-12.part",
                                                ".zevo-song-0123456789abcdef.lock"};
    const std::vector<std::string> others = {".zevo-download-08.part",
                                             ".zevo-download-99999999999999999999.part",
                                             ".zevo-song-0123456789ABCDEF.lock"};
    for (const std::string& name : leftovers)
        WriteFileBytes(dl + name, "left by a killed run");
    for (const std::string& name : others)
        WriteFileBytes(dl + name, "someone else's");

    const CliRun run = folder.Pipe({"get", "x", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\t别贪心，已经下载过了\tSong\tSinger\t" + dl + "Singer - Song.mp3\n");
    std::vector<std::string> expected = others;
    expected.push_back("Singer - Song.mp3");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.DownloadedFiles(), expected);
    EXPECT_EQ(service.SongRequests(), 0);
}

// Every request of one run (search, song information, artist picture, download) through a
// real proxy, chosen by the environment, by zevo.ini or by --proxy, in that order of
// strength; "none" and no_proxy go direct whatever else names a proxy.
struct ProxyCase {
    const char* name;
    std::vector<std::string> environment; // "PROXY" stands for tinyproxy, "DEAD" for no server
    const char* setting; // [net] proxy=, nullptr for none
    std::vector<std::string> options;
    bool throughProxy;
};

class CliProxyTest : public CliDemoTest, public ::testing::WithParamInterface<ProxyCase> {
protected:
    // "PROXY" and "DEAD" stand for the proxy and for a port where no server listens.
    std::string Fill(const std::string& text) const
    {
        if (text == "PROXY")
            return "http://" + m_proxy.Address();
        if (text == "DEAD")
            return "http://127.0.0.1:" + std::to_string(m_deadPort);
        return text;
    }

    Tinyproxy m_proxy;
    const int m_deadPort = FreePort();
};

TEST_P(CliProxyTest, EveryRequestTakesTheChosenWay)
{
    if (!m_proxy.Running())
        GTEST_SKIP() << "tinyproxy is not installed or did not start";
    const ProxyCase& c = GetParam();
    if (c.setting)
        std::ofstream(m_folder->Dir() + "/zevo.ini", std::ios::app)
            << "[net]\nproxy=" << Fill(c.setting) << "\n";
    std::vector<std::string> environment;
    for (const std::string& line : c.environment) {
        const size_t value = line.find('=') + 1;
        environment.push_back(line.substr(0, value) + Fill(line.substr(value)));
    }
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (name.find("proxy") == std::string::npos && name.find("PROXY") == std::string::npos)
            environment.push_back(line);
    }
    std::vector<std::string> args;
    for (const std::string& option : c.options)
        args.push_back(Fill(option));
    args.insert(args.end(), {"get", "周杰伦", "1"});

    const CliRun run = RunInPipe(m_folder->Program(), args, m_folder->Dir(), 20000, environment);

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(m_folder->DownloadedFiles(), std::vector<std::string>{"周杰伦 - 稻香.mp3"});
    const std::string log = m_proxy.Log();
    const std::string origin = "http://" + m_host + "/";
    for (const char* path :
         {"webmusic/getsjplayinfo?", "webmusic/st/getNewMuiseByRid?", ".mp3 ", "starheads/"}) {
        const bool seen = std::regex_search(
            log, std::regex("Request \\(file descriptor [0-9]+\\): GET " + origin + "[^ ]*"
                            + std::regex_replace(path, std::regex("[.?]"), "\\$&")));
        EXPECT_EQ(seen, c.throughProxy) << path << " in the proxy's log:\n" << log;
    }
    if (!c.throughProxy) {
        EXPECT_EQ(log.find("Request ("), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CliProxyTest,
    ::testing::Values(
        ProxyCase{"Direct", {}, nullptr, {}, false},
        ProxyCase{"HttpProxyVariable", {"http_proxy=PROXY"}, nullptr, {}, true},
        ProxyCase{"AllProxyVariable", {"ALL_PROXY=PROXY"}, nullptr, {}, true},
        ProxyCase{
            "NoProxyVariable", {"http_proxy=PROXY", "no_proxy=127.0.0.1"}, nullptr, {}, false},
        ProxyCase{"Setting", {}, "PROXY", {}, true},
        ProxyCase{"SettingOverVariable", {"http_proxy=DEAD"}, "PROXY", {}, true},
        ProxyCase{"SettingNoneOverVariable", {"http_proxy=PROXY"}, "none", {}, false},
        ProxyCase{"OptionOverSetting", {"http_proxy=DEAD"}, "DEAD", {"--proxy", "PROXY"}, true},
        ProxyCase{"OptionNoneOverAll", {"http_proxy=PROXY"}, "PROXY", {"--proxy", "none"}, false}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zevo::test
