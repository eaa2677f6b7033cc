# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Whole-file helpers, pattern content and refusing loopback ports for the file and network
# tests; the line reader for tests that drive a child process.
target_sources(zevo_test_support PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/closed_port.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/process_lines.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fs_trace.cpp)
target_link_libraries(zevo_test_support PUBLIC Qt6::Core)
