// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What durable downloads cost, and what the once-per-run clean-up saves.
//
// 1. A 10 MB mp3 served at 100 Mbit/s (a loopback server that paces its body) is downloaded
//    into a partial file, as a download does, then made durable and named: the data synced,
//    the no-replace rename, the folder synced. Once as served, once as a tagged copy (the
//    copy written with WriteTaggedCopy, then synced). The song as served goes to the device
//    while it arrives (as a download does when tags are off); measured without that too. The
//    figure is the syncs' time as a share of the download time of the same round.
// 2. The clean-up of stale partial files in a folder of 100,000 songs: what one pass costs
//    (every download paid it before), and what a download pays once the folder was cleaned
//    in the run.
//
//   bench_durability [rounds] [folder]   (default 5 rounds of each, in the system's temporary folder)
// Prints a table and `RESULT <name> <value> <unit>` and `ROUNDS` lines.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include "core/file_services.h"
#include "core/partial_file.h"
#include "files/song_tag_writer.h"
#include "os/file_sync.h"
#include "rounds.h"
#include "service/fake_music_media.h"
#include "text/codepage.h"
#include "web/http_download.h"

namespace {

using zevo::bench::Median;
using zevo::bench::PrintRounds;
using Clock = std::chrono::steady_clock;

constexpr size_t kSongBytes = size_t{10} << 20;
constexpr double kBytesPerSecond = 100e6 / 8; // 100 Mbit/s
constexpr size_t kChunk = 64 * 1024;
constexpr int kFolderEntries = 100000;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ServePaced(httplib::Response& response, const std::string& body)
{
    const auto start = std::make_shared<Clock::time_point>();
    response.set_content_provider(
        body.size(), "audio/mpeg",
        [&body, start](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset == 0)
                *start = Clock::now();
            std::this_thread::sleep_until(
                *start
                + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(offset / kBytesPerSecond)));
            return sink.write(body.data() + offset, std::min(length, kChunk));
        });
}

// The syncs of one stored song: its data, the rename, the folder. Milliseconds, or -1.
double StoreDurably(zevo::PartialFile& song, const zevo::FilePath& name,
                    const zevo::FilePath& folder)
{
    const auto start = Clock::now();
    if (!zevo::SyncFileData(song.Fd()) || !zevo::RenameNoReplace(song.Path(), name)
        || !zevo::SyncFolder(folder))
        return -1;
    song.Keep();
    return MsSince(start);
}

struct SyncRounds {
    // Even rounds download as a tagged song does (no early writeback), odd ones as a song
    // stored as served.
    std::vector<double> downloadMs, servedMs, servedLateMs, taggedMs, servedShare, servedLateShare,
        taggedShare;
};

bool MeasureSyncs(const std::string& base, const zevo::FilePath& folder, int rounds,
                  SyncRounds& out)
{
    for (int round = 0; round < rounds; ++round) {
        const zevo::FilePath served =
            folder.Join(zevo::FilePath("served-" + std::to_string(round) + ".mp3"));
        const zevo::FilePath tagged =
            folder.Join(zevo::FilePath("tagged-" + std::to_string(round) + ".mp3"));
        zevo::PartialFile partial(folder);
        auto start = Clock::now();
        zevo::EarlyWriteback writeback(partial.Fd());
        const bool early = round % 2 == 1;
        const auto grown = [&](long long received, long long) {
            if (early)
                writeback.Grown(received);
        };
        if (!partial.Valid()
            || !zevo::DownloadIntoFile(base + "/song.mp3", partial.Fd(), grown).complete)
            return false;
        const double download = MsSince(start);
        // The tagged copy is made before the served file goes on, as a download does.
        zevo::PartialFile copy(folder);
        const zevo::SongTags tags{zevo::Utf8ToGbk("晴天"), zevo::Utf8ToGbk("周杰伦"),
                                  zevo::Utf8ToGbk("叶惠美"), zevo::test::SampleJpeg()};
        if (!copy.Valid()
            || zevo::WriteTaggedCopy(partial, copy, tags) != zevo::TagWriteResult::Tagged)
            return false;
        const double taggedMs = StoreDurably(copy, tagged, folder);
        const double servedMs = StoreDurably(partial, served, folder);
        if (taggedMs < 0 || servedMs < 0)
            return false;
        out.downloadMs.push_back(download);
        (early ? out.servedMs : out.servedLateMs).push_back(servedMs);
        if (!early)
            out.taggedMs.push_back(taggedMs);
        (early ? out.servedShare : out.servedLateShare).push_back(servedMs / download * 100);
        if (!early)
            out.taggedShare.push_back(taggedMs / download * 100);
        std::filesystem::remove(served.Native());
        std::filesystem::remove(tagged.Native());
    }
    return true;
}

struct CleanRounds {
    std::vector<double> passMs, againMs;
};

bool MeasureClean(const std::string& folder, int rounds, CleanRounds& out)
{
    const std::string songs = folder + "/songs";
    std::filesystem::create_directory(songs);
    for (int i = 0; i < kFolderEntries; ++i) {
        const int fd = ::open((songs + "/Singer " + std::to_string(i) + " - Song.mp3").c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        zevo::RemoveStalePartialFiles(zevo::FilePath(songs));
        out.passMs.push_back(MsSince(start));
    }
    zevo::RemoveStaleFilesIfDue(zevo::FilePath(songs));
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        zevo::RemoveStaleFilesIfDue(zevo::FilePath(songs));
        out.againMs.push_back(MsSince(start));
    }
    std::filesystem::remove_all(songs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Pairs of rounds: one with early writeback, one without.
    const int rounds = 2 * (argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
    const std::string parent = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();

    static const std::string song = zevo::test::SilentMp3(kSongBytes * 8.0 / 128000.0);
    httplib::Server server;
    server.Get("/song.mp3", [](const httplib::Request&, httplib::Response& response) {
        ServePaced(response, song);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::thread serving([&server] { server.listen_after_bind(); });

    std::string pattern = parent + "/zevo-bench-durable-XXXXXX";
    const char* folder = ::mkdtemp(pattern.data());
    SyncRounds syncs;
    CleanRounds clean;
    const bool ok = folder
                    && MeasureSyncs("http://127.0.0.1:" + std::to_string(port),
                                    zevo::FilePath(folder), rounds, syncs)
                    && MeasureClean(folder, rounds, clean);
    if (folder)
        std::filesystem::remove_all(folder);
    server.stop();
    serving.join();
    if (!ok) {
        std::fprintf(stderr, "bench_durability failed\n");
        return 1;
    }

    std::printf("in %s, %d rounds                   median\n", parent.c_str(), rounds);
    std::printf("10 MB download at 100 Mbit/s      %8.1f ms\n", Median(syncs.downloadMs));
    std::printf("syncs, song as served             %8.2f ms  (%.2f %% of its download)\n",
                Median(syncs.servedMs), Median(syncs.servedShare));
    std::printf("  without early writeback         %8.2f ms  (%.2f %% of its download)\n",
                Median(syncs.servedLateMs), Median(syncs.servedLateShare));
    std::printf("syncs, tagged copy                %8.2f ms  (%.2f %% of its download)\n",
                Median(syncs.taggedMs), Median(syncs.taggedShare));
    std::printf("clean-up pass, %d entries     %8.2f ms  (before: at every download)\n",
                kFolderEntries, Median(clean.passMs));
    std::printf("clean-up once cleaned this run    %8.4f ms  (after: every later download)\n",
                Median(clean.againMs));
    std::printf("RESULT sync_download_ms %.2f ms\n", Median(syncs.downloadMs));
    std::printf("RESULT sync_served_ms %.3f ms\n", Median(syncs.servedMs));
    std::printf("RESULT sync_tagged_ms %.3f ms\n", Median(syncs.taggedMs));
    PrintRounds("sync_served_percent", syncs.servedShare);
    PrintRounds("sync_tagged_percent", syncs.taggedShare);
    std::printf("RESULT clean_pass_ms %.3f ms\n", Median(clean.passMs));
    std::printf("RESULT clean_again_ms %.5f ms\n", Median(clean.againMs));
    return 0;
}
