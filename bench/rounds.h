// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The figures of a benchmark that runs in rounds: the median of the rounds, and a
// `ROUNDS <name> <value>...` line with every round's value, from which the report takes the
// median and the worst round.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zevo::bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline void PrintRounds(const char* name, const std::vector<double>& values)
{
    std::printf("ROUNDS %s", name);
    for (const double value : values)
        std::printf(" %.4f", value);
    std::printf("\n");
}

} // namespace zevo::bench
