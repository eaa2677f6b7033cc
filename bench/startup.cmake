# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up to MainWindow shown, against a bare QMainWindow program: both print "shown" after
# their first paint on the offscreen platform, and the benchmark times exec to that line.
add_executable(bench_startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp
               ${CMAKE_CURRENT_LIST_DIR}/shown_marker.h)
target_link_libraries(bench_startup_probe PRIVATE zevo_common_cfg zevo_gui)
add_executable(bench_trivial_window ${CMAKE_CURRENT_LIST_DIR}/trivial_window.cpp
               ${CMAKE_CURRENT_LIST_DIR}/shown_marker.h)
target_link_libraries(bench_trivial_window PRIVATE zevo_common_cfg Qt6::Widgets)
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE zevo_common_cfg)
add_dependencies(bench_startup bench_startup_probe bench_trivial_window zevo)
