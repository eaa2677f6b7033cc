# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Tagging a downloaded 10 MB song (cover fetch and tagged copy), as a share of the time its
# download at 100 Mbit/s took.
add_executable(bench_tags ${CMAKE_CURRENT_SOURCE_DIR}/tags_bench.cpp)
target_link_libraries(bench_tags PRIVATE zevo_common_cfg zevo_files zevo_web zevo_demo_service
                      PkgConfig::CPPHTTPLIB Threads::Threads)
