# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The longest GUI-loop gap of the first preview of a run on a fresh cache folder.
add_executable(bench_first_preview ${CMAKE_CURRENT_LIST_DIR}/first_preview_bench.cpp)
target_link_libraries(bench_first_preview PRIVATE zevo_common_cfg zevo_gui zevo_test_support)
add_dependencies(bench_first_preview zevo_media_player)
target_compile_definitions(bench_first_preview PRIVATE
  ZEVO_BENCH_TONE="${PROJECT_SOURCE_DIR}/tests/player/data/tone_3s.aac"
  ZEVO_BENCH_MODULE_DIR="$<TARGET_FILE_DIR:zevo_media_player>")
