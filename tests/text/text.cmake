# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Text and code-page helpers, and the regular-expression object.
zevo_add_test(test_text_helpers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_helpers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/html_entities_test.cpp
  LIBS zevo_text
  TIMEOUT 60)
zevo_add_test(test_regex_object
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/regex_object_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/line_anchors_test.cpp
  LIBS zevo_text
  TIMEOUT 60)
