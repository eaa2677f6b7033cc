// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Matching a search answer: RegexObject (conversion, compile, match, GBK group texts) against
// the anchor of bare PCRE2 16-bit JIT matching on a pre-converted subject; and Utf8ToAnsi of
// the answer against bare ICU conversion. Sizes of 500 and 5000 records show the growth.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <vector>

#include "search_answer.h"
#include "text/codepage.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace {

using zevo::Text;

// Each deleter lets a unique_ptr free its PCRE2 or ICU handle on every return path, including the
// early returns after SkipWithError.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Builds the GBK answer once per record count and keeps it in a function-local static, so that
// generation and conversion stay out of the timed loops. With the two registered sizes, the cache
// never holds more than two entries, and the linear search over it is enough.
const Text& AnswerGbk(size_t records)
{
    static std::vector<std::pair<size_t, Text>> cache;
    for (const auto& [count, text] : cache)
        if (count == records)
            return text;
    // On the first call for a count, the UTF-8 answer is generated, converted to GBK and appended.
    // The reference returned is into the cache's last element.
    cache.emplace_back(records, zevo::Utf8ToGbk(zevo::bench::MakeSearchAnswerUtf8(records)));
    return cache.back().second;
}

void BM_RegexObjectSongs(benchmark::State& state)
{
    // state.range(0) is the Arg value given at registration, either 500 or 5000.
    const Text& answer = AnswerGbk(static_cast<size_t>(state.range(0)));
    const Text pattern(zevo::bench::kSongPattern);
    int matches = 0;
    for (auto _ : state) {
        // The regex object is built inside the loop, so every iteration pays for conversion,
        // compilation and matching. The bare anchor below compiles only once.
        zevo::RegexObject regex;
        regex.Create(pattern, answer, false, false, true, true);
        // Matches are numbered from 1, and SubmatchText(i, g) gives group g of match i. The loop
        // reads groups 2, 5, 3 and 1, the same set of groups that the bare anchor copies.
        matches = regex.MatchCount();
        for (int i = 1; i <= matches; ++i) {
            Text name = regex.SubmatchText(i, 2);
            Text singer = regex.SubmatchText(i, 5);
            Text album = regex.SubmatchText(i, 3);
            Text rid = regex.SubmatchText(i, 1);
            // Keeps each group copy observable, so the compiler cannot drop the extraction work.
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(singer);
            benchmark::DoNotOptimize(album);
            benchmark::DoNotOptimize(rid);
        }
    }
    // Reports the match count from the last iteration, so the two song benchmarks can be checked
    // for agreement on one record size.
    state.counters["matches"] = matches;
    // Both song benchmarks count the GBK answer's bytes, so their throughputs share a base and
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// The anchor: the pattern compiled once with JIT, the subject already UTF-16, every match's
// five groups copied out.
void BM_BarePcre2Songs(benchmark::State& state)
{
    const Text& answer = AnswerGbk(static_cast<size_t>(state.range(0)));
    // The subject and pattern are converted before the loop, so only matching and group copies are
    // timed.
    const std::u16string subject = zevo::GbkToUtf16(answer);
    const std::u16string pattern = zevo::GbkToUtf16(Text(zevo::bench::kSongPattern));
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> code(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY, &error, &errorOffset, nullptr));
    // A null code means the compile failed, and a nonzero result from pcre2_jit_compile means
    // there is no JIT code. Both cases skip the benchmark instead of timing the interpreter.
    if (!code || pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0) {
        state.SkipWithError("PCRE2 JIT unavailable");
        return;
    }
    // The match data is sized from the pattern's capture count. The ovector pointer is taken once
    // and stays tied to this reused match data.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        PCRE2_SIZE start = 0;
        // A positive result is a match. Zero or a negative result, including no match, ends the
        // scan of the subject.
        while (pcre2_jit_match(code.get(), units, subject.size(), start, 0, data.get(), nullptr)
               > 0) {
            // Group g spans from ovector[2g] up to ovector[2g+1]. For example, group 1 uses
            // ovector[2] and ovector[3], and its length is their difference.
            for (int group = 1; group <= 5; ++group) {
                std::u16string text =
                    subject.substr(ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]);
                benchmark::DoNotOptimize(text);
            }
            ++matches;
            // The next scan starts at the match end. An empty match (end equal to start) would
            // restart at the same offset forever, so the scan moves one unit past it: an empty
            // match at 40 continues at 41.
            start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
        }
    }
    state.counters["matches"] = matches;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

void BM_Utf8ToAnsi(benchmark::State& state)
{
    // The UTF-8 answer is made once per run, outside the loop, so only Utf8ToAnsi is timed.
    const Text answer = zevo::bench::MakeSearchAnswerUtf8(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Text gbk = zevo::Utf8ToAnsi(answer);
        benchmark::DoNotOptimize(gbk);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// The anchor: two converters opened once, UTF-8 to UTF-16 to GBK into reused buffers.
void BM_BareIcuUtf8ToGbk(benchmark::State& state)
{
    const Text answer = zevo::bench::MakeSearchAnswerUtf8(static_cast<size_t>(state.range(0)));
    UErrorCode status = U_ZERO_ERROR;
    // Both opens share one status. By ICU convention, a call made with a failure already set does
    // nothing, so the single check below covers both converters.
    std::unique_ptr<UConverter, ConverterCloser> utf8(ucnv_open("UTF-8", &status));
    std::unique_ptr<UConverter, ConverterCloser> gbk(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU converters unavailable");
        return;
    }
    // UTF-8 never gives more UTF-16 units than it has bytes, so the wide buffer fits with one unit
    // to spare. GBK needs at most two bytes per UTF-16 unit, so the output buffer gets twice that
    // plus slack.
    std::u16string wide(answer.size() + 1, u'\0');
    std::string out(answer.size() * 2 + 16, '\0');
    for (auto _ : state) {
        // Resets the status each iteration, because a failure left over from the previous pass
        // would make both conversions return without doing any work.
        status = U_ZERO_ERROR;
        const int32_t units =
            ucnv_toUChars(utf8.get(), wide.data(), static_cast<int32_t>(wide.size()), answer.data(),
                          static_cast<int32_t>(answer.size()), &status);
        // Not const: Google Benchmark 1.9 deprecates DoNotOptimize on a const reference.
        int32_t bytes = ucnv_fromUChars(gbk.get(), out.data(), static_cast<int32_t>(out.size()),
                                        wide.data(), units, &status);
        benchmark::DoNotOptimize(bytes);
        // Marks the output buffer as used, so its writes cannot be optimized away.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Registers each benchmark at 500 and 5000 records, reported in milliseconds.
BENCHMARK(BM_RegexObjectSongs)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePcre2Songs)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToAnsi)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIcuUtf8ToGbk)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
