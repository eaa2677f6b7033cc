// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The search pipeline as the program runs it (SearchSongs into a SongListStore: loopback
// fetch, Utf8ToAnsi, RegexObject, clean-up, one row per record) on answers of 500 and 5000
// records, against an anchor of bare libcurl + ICU + PCRE2 16-bit JIT doing the same fetch,
// conversion and five-group extraction. Then 100 address resolutions in a row against the
// fake music service, against 100 bare libcurl fetches of the same documents.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <unicode/ucnv.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "lookup/address_resolution.h"
#include "lookup/song_search.h"
#include "search_answer.h"
#include "service/fake_music_service.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "text/codepage.h"
#include "text/text_helpers.h"

namespace {

using zevo::Text;

// Passed to std::unique_ptr so curl_easy_cleanup runs on every way out of CurlGet, one handle per
// request.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
// Frees the compiled pattern when the BareSongMatcher that holds it is destroyed.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
// Frees the match block made from the pattern along with its BareSongMatcher.
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Serves the search answer of as many records as the decoded keyword says ("500", "5000").
class AnswerServer {
public:
    // Registers the search handler, binds a free loopback port, listens on a thread of its own and
    // only returns once the server runs, so a benchmark can fetch at once.
    AnswerServer()
    {
        m_server.Get("/webmusic/getsjplayinfo", [this](const httplib::Request& request,
                                                       httplib::Response& response) {
            // The key is the record count as decimal text, so key=500 serves the cached 500-record
            // answer; the first request for a count builds it.
            response.set_content(Answer(std::stoul(request.get_param_value("key"))), "text/html");
        });
        // The port the system chose is kept for Host(), since every URL of the anchor and of
        // SearchSongs is built from it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() ignores a server that is not running yet; wait until it is.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() comes first: listen_after_bind only returns after it, so joining first would wait
    // forever.
    ~AnswerServer()
    {
        m_server.stop();
        m_thread.join();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Called from the server thread and the benchmark thread alike, hence the lock; std::map keeps
    // its nodes in place, so a returned reference stays valid after later counts are added.
    const std::string& Answer(size_t records)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_answers.find(records);
        if (found == m_answers.end())
            found = m_answers.emplace(records, zevo::bench::MakeSearchAnswerUtf8(records)).first;
        return found->second;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<size_t, std::string> m_answers;
};

// Built on first use and shared by every benchmark, so each answer is generated once per process
// and the server lives until exit.
AnswerServer& Answers()
{
    static AnswerServer server;
    return server;
}

// One fake service for both resolution benchmarks, built on first use.
zevo::test::FakeMusicService& Service()
{
    static zevo::test::FakeMusicService service;
    return service;
}

// libcurl's write callback: appends each piece to the std::string passed as WRITEDATA and returns
// its full size, which tells libcurl that every byte was taken.
size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One GET with a fresh handle, as each of the program's requests makes one.
std::string CurlGet(const std::string& url)
{
    // A fresh handle per call means no connection reuse between calls, so each fetch pays its own
    // connect.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // The result of the transfer is not looked at here; the benchmarks judge the fetch afterwards
    // by the body's size or the matches found in it.
    curl_easy_perform(curl.get());
    return body;
}

// ICU's one-call conversion between two charsets.
std::string IcuConvert(const char* to, const char* from, const std::string& input)
{
    UErrorCode status = U_ZERO_ERROR;
    // Sized for the worst case: a UTF-8 Chinese character of 3 bytes becomes 2 in GBK, and ASCII
    // stays 1:1, so twice the input plus 16 leaves room.
    std::string out(input.size() * 2 + 16, '\0');
    const int32_t length = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()),
                                        input.data(), static_cast<int32_t>(input.size()), &status);
    // Any ICU failure, including a full buffer, gives an empty string instead of a partial one.
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

std::u16string IcuGbkToUtf16(const std::string& gbk)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936", &status);
    // Each GBK character, one byte or two, becomes one UTF-16 unit, so the input size plus one for
    // the terminator is enough.
    std::u16string out(gbk.size() + 1, u'\0');
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()),
                                         static_cast<int32_t>(out.size()), gbk.data(),
                                         static_cast<int32_t>(gbk.size()), &status);
    ucnv_close(converter);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// Runs the whole search path per iteration; the keyword is the record count, which the answer
// server decodes into the answer's size, and both hosts point at that server.
void BM_SearchSongs(benchmark::State& state)
{
    const auto records = static_cast<size_t>(state.range(0));
    // Builds the answer before timing, so the first iteration does not pay for generating it.
    Answers().Answer(records);
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder folder{zevo::FindSettingsLocation(system)};
    const Text keyword = std::to_string(records);
    zevo::AppContext context{system,
                             desktop,
                             songs,
                             folder,
                             {Answers().Host(), Answers().Host()},
                             [] { return true; },
                             [&keyword] { return keyword; }};
    for (auto _ : state)
        zevo::SearchSongs(context);
    // Checked after the last iteration: one row per record, as the answer holds exactly `records`
    // of them.
    if (songs.RowCount() != static_cast<int>(records))
        state.SkipWithError("the list does not hold every record");
    state.counters["rows"] = songs.RowCount();
}

// Bare PCRE2, compiled once with JIT, as the anchor's matcher.
class BareSongMatcher {
public:
    // The pattern goes through GbkToUtf16 as the program's own pattern would; it is matched
    // caseless and as UTF, and the match block is sized for the whole match plus its five groups.
    BareSongMatcher()
    {
        const std::u16string pattern = zevo::GbkToUtf16(Text(zevo::bench::kSongPattern));
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr));
        pcre2_jit_compile(m_code.get(), PCRE2_JIT_COMPLETE);
        m_data.reset(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
    }

    // UTF-8 to GBK, GBK to UTF-16 for the 16-bit matcher (RegexObject has to do that too),
    // then every match with its five groups copied out. Gives the number of matches.
    size_t Extract(const std::string& utf8, std::vector<std::u16string>& groups)
    {
        const std::string gbk = IcuConvert("windows-936", "UTF-8", utf8);
        const std::u16string subject = IcuGbkToUtf16(gbk);
        groups.clear();
        size_t matches = 0;
        PCRE2_SIZE offset = 0;
        // The subject's UTF-16 is checked once, not again for every further match.
        uint32_t options = 0;
        while (pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                           subject.size(), offset, options, m_data.get(), nullptr)
               > 0) {
            options = PCRE2_NO_UTF_CHECK;
            const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(m_data.get());
            // Group n spans ovector[2n] to ovector[2n+1]; for group 1 that is vector[2] up to
            // vector[3], copied as start plus length.
            for (int group = 1; group <= 5; ++group)
                groups.emplace_back(subject.data() + vector[2 * group],
                                    vector[2 * group + 1] - vector[2 * group]);
            // An empty match would leave the offset where it was and loop forever; a match at
            // 40..40 moves the next search to 41 instead.
            offset = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
            ++matches;
        }
        return matches;
    }

private:
    std::unique_ptr<pcre2_code, CodeDeleter> m_code;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> m_data;
};

// key carries the record count the server turns into the answer's size; the other parameters are
// fixed.
std::string SearchUrl(size_t records)
{
    return "http://" + Answers().Host()
           + "/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=" + std::to_string(records);
}

// The anchor: bare fetch, conversion and extraction of the same answer.
void BM_BareSearchAnchor(benchmark::State& state)
{
    const auto records = static_cast<size_t>(state.range(0));
    Answers().Answer(records);
    const std::string url = SearchUrl(records);
    BareSongMatcher matcher;
    std::vector<std::u16string> groups;
    size_t matches = 0;
    for (auto _ : state) {
        matches = matcher.Extract(CurlGet(url), groups);
        benchmark::DoNotOptimize(groups.data());
    }
    // Each record holds one song match, so the count must equal the records the answer was built
    // with.
    if (matches != records)
        state.SkipWithError("the anchor missed records");
    state.counters["rows"] = static_cast<double>(matches);
}

// Where the time goes: the fetch alone, and each side's work on the answer in memory.
void BM_BareFetch(benchmark::State& state)
{
    const auto records = static_cast<size_t>(state.range(0));
    // The cached answer's size is what a full fetch must return; a shorter body marks the run as
    // failed.
    const size_t expected = Answers().Answer(records).size();
    const std::string url = SearchUrl(records);
    size_t size = 0;
    for (auto _ : state)
        size = CurlGet(url).size();
    if (size != expected)
        state.SkipWithError("short answer");
}

void BM_BareExtractInMemory(benchmark::State& state)
{
    const std::string& answer = Answers().Answer(static_cast<size_t>(state.range(0)));
    BareSongMatcher matcher;
    std::vector<std::u16string> groups;
    for (auto _ : state) {
        matcher.Extract(answer, groups);
        benchmark::DoNotOptimize(groups.data());
    }
}

// Measures FillSongList alone on the answer in memory, with the conversion to the ANSI code page
// inside the timed loop; no hosts and an empty keyword, as nothing is fetched.
void BM_FillSongListInMemory(benchmark::State& state)
{
    const std::string& answer = Answers().Answer(static_cast<size_t>(state.range(0)));
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder folder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{
        system, desktop, songs, folder, {}, [] { return true; }, [] { return Text(); }};
    for (auto _ : state)
        zevo::FillSongList(context, zevo::Utf8ToAnsi(answer));
    state.counters["rows"] = songs.RowCount();
}

// The same with an observer like the list model's, which the program always has: a flag
// shared with the GUI thread and a guarded pointer to the model.
void BM_FillObservedSongListInMemory(benchmark::State& state)
{
    const std::string& answer = Answers().Answer(static_cast<size_t>(state.range(0)));
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder folder{zevo::FindSettingsLocation(system)};
    // The flag is shared with the observer through a copy of the shared_ptr; exchange(true)
    // returns the previous value, so only the first change of each fill gets past it, while the
    // counter sees every change.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    std::atomic<long> changes{0};
    std::atomic<long>* counter = &changes;
    songs.SetObserver([pending, counter, &songs] {
        counter->fetch_add(1, std::memory_order_relaxed);
        if (pending->exchange(true))
            return;
        benchmark::DoNotOptimize(&songs);
    });
    zevo::AppContext context{
        system, desktop, songs, folder, {}, [] { return true; }, [] { return Text(); }};
    for (auto _ : state) {
        // Reset before each fill so exactly one change per fill passes the flag.
        pending->store(false);
        zevo::FillSongList(context, zevo::Utf8ToAnsi(answer));
    }
    // Removed before the counter and the store go out of scope, so nothing calls the observer with
    // stale pointers.
    songs.SetObserver({});
    if (changes.load() == 0)
        state.SkipWithError("the observer never heard of a change");
    state.counters["rows"] = songs.RowCount();
    // What the observer hears per fill: one change for the clear and each row written.
    state.counters["changes"] =
        benchmark::Counter(static_cast<double>(changes.load()), benchmark::Counter::kAvgIterations);
}

// Each timed iteration makes this many calls, so the reported time is per 100.
constexpr int kResolutions = 100;

void BM_Resolve100(benchmark::State& state)
{
    zevo::test::FakeMusicService& service = Service();
    const zevo::test::FakeSong song = service.Songs().front();
    zevo::test::FakeSystem system;
    zevo::test::FakeDesktop desktop;
    zevo::SongListStore songs;
    zevo::SaveFolder folder{zevo::FindSettingsLocation(system)};
    zevo::AppContext context{system,
                             desktop,
                             songs,
                             folder,
                             {service.Host(), service.Host()},
                             [] { return true; },
                             [] { return Text(); }};
    // One row holding the first fake song's rid, selected; the check afterwards reads the resolved
    // address from row 0's status column.
    songs.SetCell(songs.AppendRow({}), zevo::kColumnRid, song.rid);
    songs.SetSelectedRow(0);
    for (auto _ : state)
        for (int i = 0; i < kResolutions; ++i)
            zevo::ResolveSongAddress(context);
    if (songs.GetCell(0, zevo::kColumnMp3OrStatus) != service.ResourceAddress(song.mp3Path))
        state.SkipWithError("the row was not resolved");
}

void BM_BareCurl100(benchmark::State& state)
{
    zevo::test::FakeMusicService& service = Service();
    // The same document the resolution fetches for that rid, so the two benchmarks differ only by
    // the program's own work.
    const std::string url = "http://" + service.Host()
                            + "/webmusic/st/getNewMuiseByRid?rid=" + service.Songs().front().rid;
    size_t bytes = 0;
    for (auto _ : state)
        for (int i = 0; i < kResolutions; ++i)
            bytes = CurlGet(url).size();
    // Only the last fetch's size is kept; zero means the service sent nothing.
    if (bytes == 0)
        state.SkipWithError("no document");
}

} // namespace

// Each Arg becomes state.range(0), the record count of the answer.
BENCHMARK(BM_SearchSongs)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSearchAnchor)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetch)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSongListInMemory)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillObservedSongListInMemory)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareExtractInMemory)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resolve100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCurl100)->Unit(benchmark::kMillisecond);

// Supplies main(), which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
