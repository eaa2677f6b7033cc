// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads files of 50 MB and 200 MB from a loopback server, once with zevo::DownloadFile
// and once with `curl -o`, each in a process of its own so that wall time and peak
// resident memory (ru_maxrss from wait4) belong to that one download.
//
//   bench_download [rounds]            runs the comparison (default 3 rounds)
//   bench_download --fetch URL FILE    one download, exit status 0 when complete
// Prints a table, `RESULT <name> <value> <unit>` lines and `ROUNDS <name> <value>...` lines
// with the value of every round.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rounds.h"
#include "web/http_download.h"

extern char** environ;

namespace {

using zevo::bench::Median;
using zevo::bench::PrintRounds;

constexpr size_t kChunk = 256 * 1024;
constexpr long long kMegabyte = 1024 * 1024;

struct Measurement {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs `argv` to its end; the wall time and peak memory of that process alone.
Measurement RunProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    Measurement result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKb = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

int FetchOnce(const char* url, const char* file)
{
    const zevo::DownloadOutcome outcome = zevo::DownloadFile(url, file, {});
    return outcome.complete ? 0 : 1;
}

struct Row {
    const char* tool;
    long long megabytes;
    std::vector<double> rates;
    long peakKb = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--fetch")
        return FetchOnce(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    static std::vector<char> pattern(kChunk);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>((i * 131) ^ (i >> 9));

    httplib::Server server;
    // "/<megabytes>" serves that many megabytes with a Content-Length.
    server.Get(R"(/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const size_t size = static_cast<size_t>(std::stoll(request.matches[1])) * kMegabyte;
        response.set_content_provider(
            size, "application/octet-stream", [](size_t, size_t length, httplib::DataSink& sink) {
                return sink.write(pattern.data(), std::min(length, kChunk));
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    std::thread serving([&server] { server.listen_after_bind(); });

    char folderPattern[] = "/tmp/zevo-bench-XXXXXX";
    const char* folder = ::mkdtemp(folderPattern);
    if (!folder) {
        server.stop();
        serving.join();
        return 1;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string out = std::string(folder) + "/out.bin";
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    std::vector<Row> rows;
    bool allOk = true;
    for (const long long megabytes : {50LL, 200LL}) {
        const std::string url = base + std::to_string(megabytes);
        Row ours{"zevo::DownloadFile", megabytes, {}, 0};
        Row curl{"curl -o", megabytes, {}, 0};
        for (int round = 0; round < rounds; ++round) {
            for (Row* row : {&ours, &curl}) {
                std::filesystem::remove(out);
                const Measurement m = row == &ours ? RunProcess({self, "--fetch", url, out})
                                                   : RunProcess({"curl", "-s", "-o", out, url});
                std::error_code error;
                const auto size = std::filesystem::file_size(out, error);
                if (!m.ok || error || static_cast<long long>(size) != megabytes * kMegabyte) {
                    std::fprintf(stderr, "%s failed for %lld MB\n", row->tool, megabytes);
                    allOk = false;
                    continue;
                }
                row->rates.push_back(static_cast<double>(megabytes) / m.seconds);
                row->peakKb = std::max(row->peakKb, m.peakKb);
            }
        }
        rows.push_back(ours);
        rows.push_back(curl);
    }
    std::filesystem::remove_all(folder);
    server.stop();
    serving.join();

    std::printf("%-20s %8s %12s %12s %14s\n", "tool", "size MB", "median MB/s", "best MB/s",
                "peak RSS KiB");
    for (const Row& row : rows) {
        if (row.rates.empty())
            continue;
        std::printf("%-20s %8lld %12.1f %12.1f %14ld\n", row.tool, row.megabytes, Median(row.rates),
                    *std::max_element(row.rates.begin(), row.rates.end()), row.peakKb);
    }
    // Each round runs both tools back to back; the median of those paired ratios is less
    // sensitive to other load on the machine than a ratio of medians.
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        const std::vector<double>& ours = rows[i].rates;
        const std::vector<double>& curl = rows[i + 1].rates;
        if (ours.empty() || ours.size() != curl.size())
            continue;
        std::vector<double> ratios;
        for (size_t round = 0; round < ours.size(); ++round)
            ratios.push_back(ours[round] / curl[round]);
        std::printf("%lld MB: DownloadFile / curl -o throughput: median of paired ratios %.2f, "
                    "ratio of medians %.2f\n",
                    rows[i].megabytes, Median(ratios), Median(ours) / Median(curl));
        const long long size = rows[i].megabytes;
        const std::string roundsName = "download_" + std::to_string(size) + "_ratio";
        PrintRounds(roundsName.c_str(), ratios);
        std::printf("RESULT download_%lld_mbps %.1f MB/s\n", size, Median(ours));
        std::printf("RESULT download_%lld_curl_mbps %.1f MB/s\n", size, Median(curl));
        std::printf("RESULT download_%lld_ratio %.3f x\n", size, Median(ratios));
        std::printf("RESULT download_%lld_peak_kb %ld KiB\n", size, rows[i].peakKb);
        std::printf("RESULT download_%lld_curl_peak_kb %ld KiB\n", size, rows[i + 1].peakKb);
    }
    return allOk ? 0 : 1;
}
