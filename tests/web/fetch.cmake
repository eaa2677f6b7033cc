# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The page fetcher, page text decoding, the HTTP file read, and the loopback test server.
zevo_add_test(test_web_raw_server
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/raw_http_server_test.cpp
  TIMEOUT 60)
zevo_add_test(test_web_page_decoding
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/page_decoding_test.cpp
  LIBS zevo_web
  TIMEOUT 60)
zevo_add_test(test_web_fetch_page
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fetch_page_test.cpp
  LIBS zevo_web
  TIMEOUT 120)
zevo_add_test(test_web_http_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http_file_test.cpp
  LIBS zevo_web zevo_test_tls
  TIMEOUT 60)
# The libcurl helpers are private to the library; the test reaches them through its
# source directory and links libcurl itself.
zevo_add_test(test_web_curl_pieces
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/curl_pieces_test.cpp
  LIBS zevo_web CURL::libcurl
  TIMEOUT 60)
# nginx and tinyproxy, started on loopback when installed.
zevo_add_test(test_web_real_servers
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/real_servers_test.cpp
  LIBS zevo_web
  TIMEOUT 60)
# The one HTTP exchange, directly and through every fetcher.
zevo_add_test(test_web_http_exchange
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http_exchange_test.cpp
  LIBS zevo_web CURL::libcurl zevo_test_tls
  TIMEOUT 60)
