# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

zevo_add_test(test_lookup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/address_resolution_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_music_service_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookup_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_hosts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/song_search_test.cpp
  LIBS zevo_lookup
  THREADS
  TIMEOUT 120)
target_compile_definitions(test_lookup PRIVATE ZEVO_README="${PROJECT_SOURCE_DIR}/README.md")
