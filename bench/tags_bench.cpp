// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Downloads a 10 MB mp3 served at 100 Mbit/s (a loopback server that paces its body, as a
// good home line would deliver it) into a partial file with zevo::DownloadIntoFile, then
// tags it as a download does: the first bytes say mp3, the 100 KB cover is fetched (at the
// same rate) and the tagged copy is written with WriteTaggedCopy (Chinese texts), several
// rounds. The figure is the tagging time as a share of the download time of the same round.
//
//   bench_tags [rounds]   (default 9)
// Prints a table and `RESULT <name> <value> <unit>` lines.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <unistd.h>

#include "core/partial_file.h"
#include "files/song_tag_writer.h"
#include "files/song_tags.h"
#include "service/fake_music_media.h"
#include "text/codepage.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace {

constexpr size_t kSongBytes = size_t{10} << 20;
constexpr size_t kCoverBytes = 100 * 1024;
// 100 Mbit/s.
constexpr double kBytesPerSecond = 100e6 / 8;
constexpr size_t kChunk = 64 * 1024;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Serves `body` at kBytesPerSecond: each chunk leaves when the rate says it is due.
void ServePaced(httplib::Response& response, const std::string& body, const char* type)
{
    const auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    response.set_content_provider(
        body.size(), type, [&body, start](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset == 0)
                *start = std::chrono::steady_clock::now();
            const auto due = *start
                             + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(offset / kBytesPerSecond));
            std::this_thread::sleep_until(due);
            const size_t size = std::min(length, kChunk);
            return sink.write(body.data() + offset, size);
        });
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    // 128 kbit/s for 655 s: 10 MB of real MPEG frames.
    static const std::string song = zevo::test::SilentMp3(kSongBytes * 8.0 / 128000.0);
    static std::string cover = zevo::test::SampleJpeg();
    cover.resize(kCoverBytes, 'x');

    httplib::Server server;
    server.Get("/song.mp3", [](const httplib::Request&, httplib::Response& response) {
        ServePaced(response, song, "audio/mpeg");
    });
    server.Get("/cover.jpg", [](const httplib::Request&, httplib::Response& response) {
        ServePaced(response, cover, "image/jpeg");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    std::thread serving([&server] { server.listen_after_bind(); });

    char folderPattern[] = "/tmp/zevo-bench-tags-XXXXXX";
    const char* folder = ::mkdtemp(folderPattern);
    bool ok = folder != nullptr;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    std::vector<double> downloads;
    std::vector<double> taggings;
    std::vector<double> shares;
    for (int round = 0; ok && round < rounds; ++round) {
        zevo::PartialFile partial{zevo::FilePath(folder)};
        auto start = std::chrono::steady_clock::now();
        const zevo::DownloadOutcome outcome =
            zevo::DownloadIntoFile(base + "/song.mp3", partial.Fd(), {});
        const double download = SecondsSince(start);

        start = std::chrono::steady_clock::now();
        const bool mp3 = zevo::StartsLikeMp3(partial.Fd());
        const zevo::SongTags tags{
            zevo::Utf8ToGbk("晴天"), zevo::Utf8ToGbk("周杰伦"), zevo::Utf8ToGbk("叶惠美"),
            zevo::HttpReadBoundedFile(base + "/cover.jpg", zevo::kMaxCoverBytes,
                                      zevo::kMaxCoverSeconds)};
        zevo::PartialFile tagged{zevo::FilePath(folder)};
        const zevo::TagWriteResult result = zevo::WriteTaggedCopy(partial, tagged, tags);
        const double tagging = SecondsSince(start);
        if (!outcome.complete || !mp3 || tags.picture.size() != kCoverBytes
            || result != zevo::TagWriteResult::Tagged) {
            std::fprintf(stderr, "round %d: download or tagging failed\n", round);
            ok = false;
            break;
        }
        downloads.push_back(download * 1000);
        taggings.push_back(tagging * 1000);
        shares.push_back(tagging / download * 100);
    }
    if (folder)
        std::filesystem::remove_all(folder);
    server.stop();
    serving.join();
    if (!ok)
        return 1;

    std::printf("%-26s %10s %10s\n", "10 MB song at 100 Mbit/s", "median", "best");
    std::printf("%-26s %8.1f ms %7.1f ms\n", "download", Median(downloads),
                *std::min_element(downloads.begin(), downloads.end()));
    std::printf("%-26s %8.1f ms %7.1f ms\n", "tagging (cover and copy)", Median(taggings),
                *std::min_element(taggings.begin(), taggings.end()));
    // Paired per round, so other load on the machine weighs on both alike.
    std::printf("tagging / download: median of paired shares %.1f %%\n", Median(shares));
    std::printf("RESULT tags_10mb_ms %.2f ms\n", Median(taggings));
    std::printf("RESULT tags_download_10mb_ms %.2f ms\n", Median(downloads));
    std::printf("RESULT tags_share_percent %.2f %%\n", Median(shares));
    return 0;
}
