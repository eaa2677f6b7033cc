// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "player/play_time.h"

namespace zevo {
namespace {

// One case of the table: the seconds handed to FormatPlayTime and the exact text it must return.
struct PlayTimeRow {
    std::int32_t seconds;
    const char* text;
};

class FormatPlayTimeTest : public ::testing::TestWithParam<PlayTimeRow> {};

TEST_P(FormatPlayTimeTest, GivesMinutesAndSecondsWithoutPadding)
{
    EXPECT_EQ(FormatPlayTime(GetParam().seconds), GetParam().text);
}

// Minutes are seconds divided by 60 rounded down, and the seconds are the remainder, never
// negative. So -1 is -1 minute plus 59, and INT32_MIN, -2147483648, is -35791395 × 60 + 52.
// Neither field is zero-padded: 184 gives "3:4", not "3:04".
INSTANTIATE_TEST_SUITE_P(
    Table, FormatPlayTimeTest,
    ::testing::Values(PlayTimeRow{0, "0:0"}, PlayTimeRow{2, "0:2"}, PlayTimeRow{59, "0:59"},
                      PlayTimeRow{60, "1:0"}, PlayTimeRow{65, "1:5"}, PlayTimeRow{184, "3:4"},
                      PlayTimeRow{185, "3:5"}, PlayTimeRow{186, "3:6"}, PlayTimeRow{600, "10:0"},
                      PlayTimeRow{3599, "59:59"}, PlayTimeRow{3600, "60:0"},
                      PlayTimeRow{32767, "546:7"}, PlayTimeRow{INT32_MAX, "35791394:7"},
                      PlayTimeRow{-1, "-1:59"}, PlayTimeRow{INT32_MIN, "-35791395:52"}));

} // namespace
} // namespace zevo
