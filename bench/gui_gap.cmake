# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The longest gap between GUI event-loop iterations while resolutions and downloads run
# against the fake music service.
add_executable(bench_gui_gap ${CMAKE_CURRENT_LIST_DIR}/gui_gap_bench.cpp)
target_link_libraries(bench_gui_gap PRIVATE zevo_common_cfg zevo_gui zevo_test_support)
