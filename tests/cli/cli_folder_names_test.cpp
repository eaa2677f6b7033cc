// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zevo-cli with folders whose names GBK cannot hold, and keywords GBK cannot hold: a
// program folder with its zevo.ini, --to, and the keyword on the wire, against a loopback
// server that plays the music service.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/terminal_text.h"
#include "cli_process.h"
#include "os/file_path.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"
#include "text/codepage.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;

const std::string kSong = PatternBytes(4000);

// The service: one song "Singer - Song", its address on the same server, its bytes.
class ScriptedService {
public:
    ScriptedService() : m_server([this](const RecordedRequest& request) { return Answer(request); })
    {
        m_port = m_server.Port();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port.load()); }
    std::vector<std::string> SearchTargets() const
    {
        std::vector<std::string> targets;
        for (const RecordedRequest& request : m_server.Requests())
            if (request.target.starts_with("/webmusic/getsjplayinfo"))
                targets.push_back(request.target);
        return targets;
    }

private:
    ScriptedResponse Answer(const RecordedRequest& request) const
    {
        if (request.target.starts_with("/webmusic/getsjplayinfo"))
            return ScriptedResponse::Ok(
                "{'rid':'MUSIC_1','songName':'Song','album':'Album','artist':'Singer'}");
        if (request.target.starts_with("/webmusic/st/getNewMuiseByRid"))
            return ScriptedResponse::Ok("<mp3dl>" + Host() + "</mp3dl><mp3path>song.mp3</mp3path>");
        return ScriptedResponse::Ok(kSong, "audio/mpeg");
    }

    std::atomic<int> m_port{0};
    RawHttpServer m_server;
};

// zevo.ini as the program writes it: GBK when GBK holds every character, else UTF-8 with
// its mark.
std::string SettingsFile(const std::string& downloads, const std::string& host)
{
    const std::string content = "[a]\r\na=" + downloads + "\r\n[hosts]\r\nplayer=" + host
                                + "\r\nconvert=" + host + "\r\n[tags]\r\nwrite=0\r\n";
    return FitsGbk(content) ? Utf8ToGbk(content) : "\xEF\xBB\xBF" + content;
}

// A program folder `dir` holding zevo-cli, its zevo.ini and an empty downloads folder.
std::string MakeProgramFolder(const std::string& dir, const std::string& host)
{
    fs::create_directory(dir);
    fs::copy_file(ZEVO_CLI, dir + "/zevo-cli");
    fs::create_directory(dir + "/downloads");
    std::ofstream(dir + "/zevo.ini", std::ios::binary) << SettingsFile(dir + "/downloads", host);
    return dir + "/zevo-cli";
}

// The line of `get` for the one song stored in `folder`: it names the file by its bytes.
std::string DownloadedLine(const std::string& folder)
{
    return "1\t下载成功\tSong\tSinger\t" + folder + "/Singer - Song.mp3\n";
}

struct FolderName {
    const char* label;
    std::string name;
};

class CliFolderNamesTest : public ::testing::TestWithParam<FolderName> {
protected:
    CliFolderNamesTest() : m_root(MakeTemporaryDirectory("zevo-cli-names-")) {}
    ~CliFolderNamesTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string m_root;
    ScriptedService m_service;
};

TEST_P(CliFolderNamesTest, ProgramFolderFindsItsSettingsAndDownloadsIntoItsFolder)
{
    const std::string dir = m_root + "/" + GetParam().name;
    const std::string program = MakeProgramFolder(dir, m_service.Host());

    const CliRun run = RunInPipe(program, {"get", "x", "1"}, m_root);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The [hosts] of its zevo.ini were used: the scripted service was asked.
    EXPECT_EQ(m_service.SearchTargets().size(), 1u);
    EXPECT_EQ(run.out, DownloadedLine(dir + "/downloads"));
    EXPECT_TRUE(ReadFileBytes(dir + "/downloads/Singer - Song.mp3") == kSong);
}

TEST_P(CliFolderNamesTest, GetToTheFolderStoresTheSongThere)
{
    const std::string program = MakeProgramFolder(m_root + "/program", m_service.Host());
    const std::string target = m_root + "/" + GetParam().name;
    fs::create_directory(target);

    const CliRun run = RunInPipe(program, {"get", "--to", target, "x", "1"}, m_root);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, DownloadedLine(target));
    EXPECT_TRUE(ReadFileBytes(target + "/Singer - Song.mp3") == kSong);
    EXPECT_TRUE(fs::is_empty(m_root + "/program/downloads"));
}

INSTANTIATE_TEST_SUITE_P(Names, CliFolderNamesTest,
                         ::testing::Values(FolderName{"ASCII", "music"},
                                           FolderName{"GBK_CJK", "音乐"},
                                           FolderName{"Latin1_accents", "Jörg"},
                                           FolderName{"Hangul", "음악"}, FolderName{"emoji", "🎵"},
                                           FolderName{"invalid_UTF8", "\xff\xfe-\xc3"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct KeywordCase {
    std::string keyword;
    std::string sent;
};

TEST(CliKeywordTest, KeywordReachesTheServiceAsItsUtf8Bytes)
{
    const KeywordCase cases[] = {
        {"abc", "%61%62%63"},
        {"你", "%E4%BD%A0"},
        {"Björk", "%42%6A%C3%B6%72%6B"},
        {"아이유", "%EC%95%84%EC%9D%B4%EC%9C%A0"},
    };
    const std::string root = MakeTemporaryDirectory("zevo-cli-keys-");
    ScriptedService service;
    const std::string program = MakeProgramFolder(root + "/program", service.Host());
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.keyword);
        const CliRun run = RunInPipe(program, {"search", c.keyword}, root);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_FALSE(service.SearchTargets().empty());
        EXPECT_TRUE(service.SearchTargets().back().ends_with("&key=" + c.sent))
            << service.SearchTargets().back();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
} // namespace zevo::test
