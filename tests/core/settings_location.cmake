# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Where the settings file lives: beside a portable program, per user for an installed one.
zevo_add_test(test_settings_location
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_location_test.cpp
  LIBS zevo_core
  TIMEOUT 60)
