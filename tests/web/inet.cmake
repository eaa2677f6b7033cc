# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Cookie text operations and the second page fetcher.
zevo_add_test(test_web_cookies
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cookies_test.cpp
  LIBS zevo_web
  TIMEOUT 60)
# The whole run takes about a second. The limit stays below the fetcher's one-minute stall
# time-out, so a request that waits for data that never comes fails the run instead of
# passing late.
zevo_add_test(test_web_fetch_inet
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/url_parts_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/fetch_page_inet_test.cpp
  LIBS zevo_web
  TIMEOUT 45)
