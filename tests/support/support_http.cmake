# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The recording loopback HTTP server for the web tests, and real servers run on loopback.
target_sources(zevo_test_support PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/raw_http_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/loopback_daemon.cpp)
