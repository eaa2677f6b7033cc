# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The whole search (fetch, Utf8ToAnsi, matching, clean-up, filling the list) and 100 address
# resolutions, each against bare libcurl, ICU and PCRE2 doing the same work.
add_executable(bench_search ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
target_link_libraries(bench_search PRIVATE zevo_common_cfg zevo_lookup zevo_test_support
                      benchmark::benchmark CURL::libcurl ICU::uc PkgConfig::PCRE2)
