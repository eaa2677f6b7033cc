// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Splitting an address into host, port and path, and the value after a header's colon.

#include <gtest/gtest.h>

#include <string>

#include "web/fetch_page_inet.h"

namespace zevo {
namespace {

// UrlRow gives one address with the expected UrlHost result with and without the port, the UrlPort
// value and the UrlPath value.
struct UrlRow {
    const char* name;
    Text url;
    Text host;
    Text hostWithPort;
    int port;
    Text path;
};

class UrlPartsTest : public ::testing::TestWithParam<UrlRow> {};

TEST_P(UrlPartsTest, SplitsAddress)
{
    const UrlRow& row = GetParam();
    EXPECT_EQ(UrlHost(row.url), row.host);
    EXPECT_EQ(UrlHost(row.url, true), row.hostWithPort);
    EXPECT_EQ(UrlPort(row.url), row.port);
    EXPECT_EQ(UrlPath(row.url), row.path);
}

// Scheme and host come back lower-cased, while the path keeps its case. A missing port gives 80,
// or 443 for https in either case, and a missing path becomes "/". The port is read from its
// leading digits: "81x" gives 81 and "abc" gives 0, while the host with port keeps the text as
// written.
INSTANTIATE_TEST_SUITE_P(
    Rows, UrlPartsTest,
    ::testing::Values(
        UrlRow{"UpperCaseWithPortAndQuery", "HTTP://Example.COM:8080/Path/To?Q=Up&x=Y",
               "example.com", "example.com:8080", 8080, "/Path/To?Q=Up&x=Y"},
        UrlRow{"NoSchemeNoPath", "Example.COM", "example.com", "example.com", 80, "/"},
        UrlRow{"HttpsWithoutPort", "https://secure.example.com/a", "secure.example.com",
               "secure.example.com", 443, "/a"},
        UrlRow{"UpperHttpsWithoutPort", "HTTPS://H/", "h", "h", 443, "/"},
        UrlRow{"HttpsWithPortNoPath", "https://h:8443", "h", "h:8443", 8443, "/"},
        UrlRow{"HttpNoPath", "http://host", "host", "host", 80, "/"},
        UrlRow{"PortWithoutDigits", "http://h:abc/x", "h", "h:abc", 0, "/x"},
        UrlRow{"PortLeadingDigits", "http://h:81x/x", "h", "h:81x", 81, "/x"},
        UrlRow{"HostInsideScheme", "http://t/p?q", "t", "t", 80, "/p?q"},
        UrlRow{"NoSchemeWithPath", "kuwo.cn/a/B", "kuwo.cn", "kuwo.cn", 80, "/a/B"},
        // 81 41: the second byte reads as "A" but belongs to the character and stays.
        UrlRow{"GbkHost", "http://\x81\x41Z.cn/P", "\x81\x41z.cn", "\x81\x41z.cn", 80, "/P"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextAfterColonTest, TakesTrimmedTextAfterFirstColon)
{
    // Only the first colon splits, so "a:b:c" gives "b:c", and text without a colon gives "".
    // Spaces and the byte pair A1 A1 are trimmed from both ends, but a tab is kept.
    const std::pair<Text, Text> rows[] = {
        {"User-Agent:  X/1.0 ", "X/1.0"}, {"none", ""},     {"", ""}, {"a:b:c", "b:c"}, {":", ""},
        {"k:\xA1\xA1v\xA1\xA1", "v"},     {"k:\tv", "\tv"},
    };
    for (const auto& [text, value] : rows)
        EXPECT_EQ(TextAfterColon(text), value) << "text '" << text << "'";
}

} // namespace
} // namespace zevo
