# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# zevo-cli's row numbers: a range of up to the bound against writing the same numbers out.
add_executable(bench_cli ${CMAKE_CURRENT_LIST_DIR}/cli_bench.cpp)
target_link_libraries(bench_cli PRIVATE zevo_common_cfg zevo_cli benchmark::benchmark)
