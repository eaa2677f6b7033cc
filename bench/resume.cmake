# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A song's download cut once at half (a reset; a 20 s silence) on a paced loopback line,
# against the same download uncut: extra time and bytes fetched twice.
add_executable(bench_resume ${CMAKE_CURRENT_SOURCE_DIR}/resume_bench.cpp)
target_link_libraries(bench_resume PRIVATE zevo_common_cfg zevo_web Threads::Threads)
