// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading the service hosts from the settings file.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/file_services.h"
#include "core/save_folder.h"
#include "lookup/service_hosts.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"

namespace zevo::test {
namespace {

// One settings file and the two hosts expected from it.
struct HostsCase {
    const char* what;
    const char* settings; // content of the settings file; nullptr: no file
    const char* player;
    const char* convert;
};

// Lets gtest print a case by its description in test names and failure messages.
void PrintTo(const HostsCase& c, std::ostream* os)
{
    *os << c.what;
}

class ServiceHostsTest : public ::testing::TestWithParam<HostsCase> {};

// Reads the file's bytes unchanged, so the test can compare them with exactly what it wrote.
std::string ReadWhole(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_P(ServiceHostsTest, ReadsEachHostOrFallsBack)
{
    // Each case gets its own fake system, so the no-file case relies on the settings location
    // starting without a file.
    const HostsCase& c = GetParam();
    FakeSystem system;
    FakeDesktop desktop;
    const FilePath settings = FindSettingsLocation(system).file;
    const std::string& file = settings.Native();
    // A null settings text leaves the file unwritten, which is how the no-file case comes about.
    if (c.settings)
        std::ofstream(file, std::ios::binary) << c.settings;

    const ServiceHosts hosts = LoadServiceHosts(ReadIniFile(settings));

    EXPECT_EQ(hosts.player, c.player) << c.what;
    EXPECT_EQ(hosts.convert, c.convert) << c.what;
    // Reading never writes: no file appears, an existing one stays as it was.
    if (c.settings)
        EXPECT_EQ(ReadWhole(file), c.settings) << c.what;
    else
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
}

// The cases show that each host falls back on its own, and that an empty value or a key outside
// the hosts section counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Settings, ServiceHostsTest,
    ::testing::Values(HostsCase{"no settings file", nullptr, "player.kuwo.cn",
                                "antiserver.kuwo.cn"},
                      HostsCase{"only the folder setting", "[a]\r\na=/music\r\n", "player.kuwo.cn",
                                "antiserver.kuwo.cn"},
                      HostsCase{"both hosts",
                                "[a]\r\na=/music\r\n[hosts]\r\nplayer=127.0.0.1:8080\r\n"
                                "convert=convert.example:81\r\n",
                                "127.0.0.1:8080", "convert.example:81"},
                      HostsCase{"only the player host", "[hosts]\r\nplayer=mirror.example\r\n",
                                "mirror.example", "antiserver.kuwo.cn"},
                      HostsCase{"empty values", "[hosts]\r\nplayer=\r\nconvert=\r\n",
                                "player.kuwo.cn", "antiserver.kuwo.cn"},
                      HostsCase{"keys in another section", "[other]\r\nplayer=wrong.example\r\n",
                                "player.kuwo.cn", "antiserver.kuwo.cn"}));

// The example of the README, copied into a settings file, configures what it says it does:
// the default hosts and its download folder, with no comment text in any value.
TEST(ServiceHostsReadmeTest, ReadmeExampleConfiguresWhatItNames)
{
    // The first ini fence in the README is taken as the example.
    const std::string readme = ReadWhole(ZEVO_README);
    const std::string open = "```ini\n";
    const size_t begin = readme.find(open);
    ASSERT_NE(begin, std::string::npos);
    // The closing fence is searched for only after the opening one, so the opening's own backticks
    // are never found.
    const size_t end = readme.find("```", begin + open.size());
    ASSERT_NE(end, std::string::npos);
    // The length is end - begin - open.size(). For example, with begin 10 and end 50, the
    // 7-character opening leaves substr(17, 33).
    const std::string example = readme.substr(begin + open.size(), end - begin - open.size());

    FakeSystem system;

    FakeDesktop desktop;
    SaveFolder folder(FindSettingsLocation(system));
    std::ofstream(folder.Settings().file.Native(), std::ios::binary) << example;
    const IniFile settings = ReadIniFile(folder.Settings().file);
    const ServiceHosts hosts = LoadServiceHosts(settings);
    // A default-constructed ServiceHosts holds the default hosts the example must keep.
    const ServiceHosts defaults;
    EXPECT_EQ(hosts.player, defaults.player);
    EXPECT_EQ(hosts.convert, defaults.convert);
    // The same parsed file also has to set the download folder through LoadSaveFolder.
    LoadSaveFolder(system, settings, folder);
    EXPECT_EQ(folder.Get(), FilePath("/home/me/Music"));
}

} // namespace
} // namespace zevo::test
