# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Matching a search answer with RegexObject against bare PCRE2, and the answer's conversion.
add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(bench_text PRIVATE zevo_common_cfg zevo_text benchmark::benchmark
                      PkgConfig::PCRE2 ICU::uc)
