// Downloads a 10 MB mp3 from a loopback server with zevo::DownloadFile, leaving room in
// front for the tag as the program does, then tags the downloaded file with
// WriteSongTagsBehindGap (Chinese texts and a 100 KB cover), several rounds. The figure is
// the tagging time as a share of the download time of the same round.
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

#include "files/song_tag_writer.h"
#include "files/song_tags.h"
#include "service/fake_music_media.h"
#include "text/codepage.h"
#include "web/http_download.h"

namespace {

constexpr size_t kSongBytes = size_t{10} << 20;
constexpr size_t kCoverBytes = 100 * 1024;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    // 128 kbit/s for 655 s: 10 MB of real MPEG frames.
    static const std::string song = zevo::test::SilentMp3(kSongBytes * 8.0 / 128000.0);
    std::string cover = zevo::test::SampleJpeg();
    cover.resize(kCoverBytes, 'x');
    const zevo::SongTags tags{zevo::Utf8ToGbk("晴天"), zevo::Utf8ToGbk("周杰伦"),
                              zevo::Utf8ToGbk("叶惠美"), cover};

    httplib::Server server;
    server.Get("/song.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(song, "audio/mpeg");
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
    const std::string file = ok ? std::string(folder) + "/.zevo-download-1.part" : std::string();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/song.mp3";

    std::vector<double> downloads;
    std::vector<double> taggings;
    std::vector<double> shares;
    for (int round = 0; ok && round < rounds; ++round) {
        std::filesystem::remove(file);
        auto start = std::chrono::steady_clock::now();
        zevo::DownloadLimits limits;
        limits.leadingGap = zevo::TagRoom(tags);
        const zevo::DownloadOutcome outcome = zevo::DownloadFile(url, file, {}, limits);
        const double download = SecondsSince(start);
        start = std::chrono::steady_clock::now();
        const zevo::TagWriteResult result =
            zevo::WriteSongTagsBehindGap(file, limits.leadingGap, tags);
        const double tagging = SecondsSince(start);
        if (!outcome.complete || result != zevo::TagWriteResult::Tagged) {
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

    std::printf("%-22s %10s %10s\n", "10 MB song", "median", "best");
    std::printf("%-22s %8.1f ms %7.1f ms\n", "loopback download", Median(downloads),
                *std::min_element(downloads.begin(), downloads.end()));
    std::printf("%-22s %8.1f ms %7.1f ms\n", "tagging", Median(taggings),
                *std::min_element(taggings.begin(), taggings.end()));
    // Paired per round, so other load on the machine weighs on both alike.
    std::printf("tagging / download: median of paired shares %.1f %%\n", Median(shares));
    std::printf("RESULT tags_10mb_ms %.2f ms\n", Median(taggings));
    std::printf("RESULT tags_download_10mb_ms %.2f ms\n", Median(downloads));
    std::printf("RESULT tags_share_percent %.2f %%\n", Median(shares));
    return 0;
}
