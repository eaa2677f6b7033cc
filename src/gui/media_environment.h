// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What GStreamer (behind Qt Multimedia) must find in the environment when the first player
// initialises it. The environment is set once in main, before any thread exists: setenv
// while a worker is inside getenv (libcurl, the resolver) is a use-after-free in glibc.

#include <string>
#include <string_view>

namespace zevo {

// The value of GST_PLUGIN_FEATURE_RANK ("feature:rank,...") with `feature` ranked MAX
// added to `current` (null or empty: no ranks yet). A feature `current` already ranks stays
// as the user set it.
std::string RanksWithFeatureRaised(const char* current, std::string_view feature);

// GStreamer's libsoup HTTP source of Debian 12 can crash in its own thread while a stream is
// torn down; the libcurl source has no such fault. Ranking it first makes playbin choose it
// for http and https, while the libsoup source stays as the fallback. Call before any
// thread starts.
void PreferCurlHttpSource();

} // namespace zevo
