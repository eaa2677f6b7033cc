# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The media player that is built at the first open, so start-up does not open audio.
zevo_add_test(test_deferred_media_player
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/deferred_media_player_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/player/fake_media_player.cpp
  LIBS zevo_player
  TIMEOUT 60)
target_include_directories(test_deferred_media_player PRIVATE ${PROJECT_SOURCE_DIR}/tests
                           ${PROJECT_SOURCE_DIR}/src)
