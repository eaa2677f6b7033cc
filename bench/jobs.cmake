# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The program's end with jobs in flight, and searches replaced one after the other.
add_executable(bench_jobs ${CMAKE_CURRENT_LIST_DIR}/jobs_bench.cpp)
target_link_libraries(bench_jobs PRIVATE zevo_common_cfg zevo_gui zevo_test_support Qt6::Test)
