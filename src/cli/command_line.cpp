// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/command_line.h"

#include <algorithm>
#include <charconv>

#include <getopt.h>

namespace zevo::cli {
namespace {

// More rows than a search can list (it asks for 500) are never needed; the bound keeps a
// range such as 1-999999999 from building a huge list.
constexpr int kMaxRowNumber = 100000;
constexpr int kMaxJobs = 32;

std::optional<int> PositiveNumber(std::string_view word, int limit)
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 1 || value > limit)
        return std::nullopt;
    return value;
}

std::optional<Command> CommandNamed(std::string_view name)
{
    if (name == "search")
        return Command::Search;
    if (name == "get")
        return Command::Get;
    if (name == "url")
        return Command::Url;
    return std::nullopt;
}

} // namespace

std::optional<std::vector<int>> ParseRowNumbers(const std::vector<std::string>& words)
{
    // Each word as a range, "2" as 2-2; checked before a number is kept.
    std::vector<std::pair<int, int>> ranges;
    size_t count = 0;
    for (const std::string& word : words) {
        const size_t dash = word.find('-');
        const std::string_view firstWord = std::string_view(word).substr(0, dash);
        const std::string_view lastWord =
            dash == std::string::npos ? firstWord : std::string_view(word).substr(dash + 1);
        const auto first = PositiveNumber(firstWord, kMaxRowNumber);
        const auto last = PositiveNumber(lastWord, kMaxRowNumber);
        if (!first || !last || *first > *last)
            return std::nullopt;
        ranges.emplace_back(*first, *last);
        count += static_cast<size_t>(*last - *first + 1);
    }
    std::vector<int> rows;
    rows.reserve(std::min(count, static_cast<size_t>(kMaxRowNumber)));
    std::vector<bool> asked(kMaxRowNumber + 1);
    for (const auto& [first, last] : ranges) {
        for (int row = first; row <= last; ++row) {
            if (!asked[static_cast<size_t>(row)]) {
                asked[static_cast<size_t>(row)] = true;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

std::string RowNumbersText(const std::vector<int>& rows)
{
    std::string text;
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(rows[first]);
        if (last > first)
            text += "-" + std::to_string(rows[last]);
        first = last + 1;
    }
    return text;
}

std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error)
{
    enum { kOptionTo = 1000, kOptionJson, kOptionHq, kOptionProxy };
    static const option kLongOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"json", no_argument, nullptr, kOptionJson},
        {"hq", no_argument, nullptr, kOptionHq},
        {"to", required_argument, nullptr, kOptionTo},
        {"jobs", required_argument, nullptr, 'j'},
        {"proxy", required_argument, nullptr, kOptionProxy},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    bool help = false;
    bool version = false;
    bool jobsGiven = false;
    opterr = 0;
    optind = 0; // also resets getopt's state, so the parser can run more than once
    // GNU getopt moves the words behind the options, so options may come anywhere; a
    // keyword that starts with "-" follows "--".
    for (;;) {
        const int option = getopt_long(argc, argv, ":hVj:", kLongOptions, nullptr);
        if (option == -1)
            break;
        switch (option) {
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        case kOptionJson:
            options.json = true;
            break;
        case kOptionHq:
            options.highQuality = true;
            break;
        case kOptionTo:
            options.saveFolder = optarg;
            if (options.saveFolder.empty()) {
                error = "--to needs a folder";
                return std::nullopt;
            }
            break;
        case kOptionProxy:
            options.proxy = optarg;
            if (options.proxy.empty()) {
                error = "--proxy needs an address such as http://host:8080, or none";
                return std::nullopt;
            }
            break;
        case 'j': {
            const auto jobs = PositiveNumber(optarg, kMaxJobs);
            if (!jobs) {
                error = "-j needs a number from 1 to " + std::to_string(kMaxJobs);
                return std::nullopt;
            }
            options.jobs = *jobs;
            jobsGiven = true;
            break;
        }
        case ':':
            error = std::string("option ") + argv[optind - 1] + " needs a value";
            return std::nullopt;
        default:
            error = std::string("unknown option ") + argv[optind - 1];
            return std::nullopt;
        }
    }
    if (help)
        return options;
    if (version) {
        options.command = Command::Version;
        return options;
    }

    const std::vector<std::string> words(argv + optind, argv + argc);
    if (words.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    const auto command = CommandNamed(words[0]);
    if (!command) {
        error = "unknown command " + words[0];
        return std::nullopt;
    }
    options.command = *command;
    if (words.size() < 2) {
        error = words[0] + " needs a keyword";
        return std::nullopt;
    }
    options.keyword = words[1];
    const std::vector<std::string> numbers(words.begin() + 2, words.end());
    if (options.command == Command::Search && !numbers.empty()) {
        error = "search takes one keyword (put a keyword of several words in quotes)";
        return std::nullopt;
    }
    if (options.command != Command::Search) {
        const auto rows = ParseRowNumbers(numbers);
        if (!rows || rows->empty()) {
            error = words[0] + " needs row numbers such as 2 or 3-5 after the keyword";
            return std::nullopt;
        }
        if (options.command == Command::Url && rows->size() != 1) {
            error = "url takes one row number";
            return std::nullopt;
        }
        options.rows = *rows;
    }
    if (options.json && options.command != Command::Search) {
        error = "--json goes with search";
        return std::nullopt;
    }
    if (options.highQuality && options.command == Command::Search) {
        error = "--hq goes with get and url";
        return std::nullopt;
    }
    if ((jobsGiven || !options.saveFolder.empty()) && options.command != Command::Get) {
        error = "--to and -j go with get";
        return std::nullopt;
    }
    return options;
}

const char* UsageText()
{
    return R"(Usage: zevo-cli [OPTION]... COMMAND KEYWORD [N]...
Searches the music service and downloads songs, as the zevo window does.

Commands:
  search KEYWORD        list the songs found: number, song, singer, album, rid
  get KEYWORD N [N]...  download rows N of that search (1-based; ranges like 3-5)
  url KEYWORD N         print the mp3 address of row N (what 复制歌曲地址 copies)

Options:
  --json                search: one JSON object per row
  --hq                  get, url: high quality (高品) addresses
  --to DIR              get: download into DIR for this run (zevo.ini is not changed)
  -j, --jobs N          get: download up to N songs at once (default 3)
  --proxy URL           every request through this proxy (http://host:port,
                        socks5h://user:password@host:port; none: direct), instead of
                        zevo.ini's [net] proxy= and the http_proxy/https_proxy variables
  -h, --help            show this help
  -V, --version         show the version

Settings (download folder, service hosts) come from the same zevo.ini as the window's:
beside the executable for a portable build, else ~/.config/zevo/zevo.ini.

Exit status: 0 when every song asked for is done (downloaded or already there), 1 when
a search finds nothing or a song fails, 2 for a usage error.
)";
}

} // namespace zevo::cli
