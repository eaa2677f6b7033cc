# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The window's jobs: started, cancelled and joined by their owners, their results handed to
# the GUI thread. Small, so that it runs under ThreadSanitizer too.
zevo_add_test(test_window_jobs THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_jobs_test.cpp
  LIBS zevo_qt_jobs
  TIMEOUT 120)
