// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "gui/media_environment.h"

namespace zevo {
namespace {

TEST(MediaEnvironmentTest, CurlSourceIsRankedFirstUnlessTheUserRankedIt)
{
    const struct {
        const char* current;
        const char* expected;
    } cases[] = {
        {nullptr, "curlhttpsrc:MAX"},
        {"", "curlhttpsrc:MAX"},
        {"fakeaudiosink:MAX", "fakeaudiosink:MAX,curlhttpsrc:MAX"},
        {"curlhttpsrc:NONE", "curlhttpsrc:NONE"},
        {"a:1,curlhttpsrc:NONE,b:2", "a:1,curlhttpsrc:NONE,b:2"},
        {"curlhttpsrc", "curlhttpsrc"},
        // Another feature whose name merely contains it is no rank of its own.
        {"xcurlhttpsrc:1", "xcurlhttpsrc:1,curlhttpsrc:MAX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(unset)");
        EXPECT_EQ(RanksWithFeatureRaised(c.current, "curlhttpsrc"), c.expected);
    }
}

} // namespace
} // namespace zevo
