# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The syncs that make a downloaded song durable, against its download at 100 Mbit/s; the
# clean-up of stale partial files in a folder of 100,000 songs, per pass and once cleaned.
add_executable(bench_durability ${CMAKE_CURRENT_SOURCE_DIR}/durability_bench.cpp)
target_include_directories(bench_durability PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_durability PRIVATE zevo_common_cfg zevo_files zevo_web zevo_demo_service
                      PkgConfig::CPPHTTPLIB Threads::Threads)
