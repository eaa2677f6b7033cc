# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# From "试听歌曲" to sound for a 4 MB preview over paced lines, read whole against streamed.
add_executable(bench_preview_start ${CMAKE_CURRENT_LIST_DIR}/preview_start_bench.cpp)
target_link_libraries(bench_preview_start PRIVATE zevo_common_cfg zevo_player zevo_qt_media_player
                      zevo_test_support)
target_compile_definitions(bench_preview_start PRIVATE
  ZEVO_BENCH_TONE="${PROJECT_SOURCE_DIR}/tests/player/data/tone_3s.aac")
