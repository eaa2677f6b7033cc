// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zevo-cli's row numbers: ParseRowNumbers of "1-N", each number kept once, against the anchor
// of writing 1..N into a vector. Sizes of 10000 and 100000 (the bound) show the growth.

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

void BM_RowRange(benchmark::State& state)
{
    const std::vector<std::string> words{"1-" + std::to_string(state.range(0))};
    for (auto _ : state) {
        auto rows = zevo::cli::ParseRowNumbers(words);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RowRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BareRowListAnchor(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> rows(static_cast<size_t>(state.range(0)));
        std::iota(rows.begin(), rows.end(), 1);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareRowListAnchor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
