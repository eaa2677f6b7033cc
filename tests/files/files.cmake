# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Song download, the streamed HTTP download beneath it, the tags of downloaded songs, and the
# copy and locate actions.
zevo_add_test(test_files
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/song_files_fixture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/http_download_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_download_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_download_files_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_actions_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/folder_names_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/nginx_download_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_tags_test.cpp
  LIBS zevo_files zevo_lookup zevo_test_tls
  THREADS
  TIMEOUT 120)
add_dependencies(test_files zevo_no_rename_shim)
target_compile_definitions(test_files PRIVATE ZEVO_NO_RENAME_SHIM="$<TARGET_FILE:zevo_no_rename_shim>")
