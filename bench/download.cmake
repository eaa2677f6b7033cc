# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Streamed download against `curl -o` on a loopback server: throughput and peak memory.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(bench_download ${CMAKE_CURRENT_SOURCE_DIR}/download_bench.cpp)
target_link_libraries(bench_download PRIVATE zevo_common_cfg zevo_web PkgConfig::CPPHTTPLIB
                      Threads::Threads)
