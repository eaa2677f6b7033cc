// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/media_environment.h"

#include <cstdlib>

namespace zevo {
namespace {

// The variable GStreamer reads for overriding plugin feature ranks, as "feature:rank" items
// separated by commas.
constexpr const char* kRankVariable = "GST_PLUGIN_FEATURE_RANK";

// True when any comma-separated item's name (the part before ':', or the whole item when it has
// none) equals `feature`. Example: "souphttpsrc:NONE,curlhttpsrc:PRIMARY" with "curlhttpsrc"
// matches at the second item.
bool RanksName(std::string_view ranks, std::string_view feature)
{
    while (!ranks.empty()) {
        const size_t comma = ranks.find(',');
        const std::string_view item = ranks.substr(0, comma);
        if (item.substr(0, item.find(':')) == feature)
            return true;
        if (comma == std::string_view::npos)
            break;
        ranks.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::string RanksWithFeatureRaised(const char* current, std::string_view feature)
{
    // Example: "foo:NONE" becomes "foo:NONE,curlhttpsrc:MAX"; null or "" becomes
    // "curlhttpsrc:MAX".
    std::string ranks = current ? current : "";
    if (RanksName(ranks, feature))
        return ranks;
    if (!ranks.empty())
        ranks += ',';
    ranks += feature;
    ranks += ":MAX";
    return ranks;
}

void PreferCurlHttpSource()
{
    // The existing items are kept in the new value, so overwriting the variable loses nothing the
    // user set.
    const std::string ranks = RanksWithFeatureRaised(std::getenv(kRankVariable), "curlhttpsrc");
    ::setenv(kRankVariable, ranks.c_str(), 1);
}

} // namespace zevo
