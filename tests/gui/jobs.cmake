# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The window's jobs: started, cancelled and joined by their owners, their results handed to
# the GUI thread; a search and a preview picture the user has moved on from. Small, so that
# it runs under ThreadSanitizer too.
zevo_add_test(test_window_jobs THREADS GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_jobs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/window_jobs_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/player/fake_media_player.cpp
  LIBS zevo_gui Qt6::Test
  TIMEOUT 180)
