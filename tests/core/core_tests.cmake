# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Qt-free core: settings file, file services, the song list store.
zevo_add_test(test_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ini_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_folder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_services_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_durability_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/song_list_store_test.cpp
  LIBS zevo_core
  THREADS
  TIMEOUT 120)
add_dependencies(test_core zevo_no_rename_shim zevo_fs_trace_shim)
target_compile_definitions(test_core PRIVATE ZEVO_NO_RENAME_SHIM="$<TARGET_FILE:zevo_no_rename_shim>"
                                             ZEVO_FS_TRACE_SHIM="$<TARGET_FILE:zevo_fs_trace_shim>")
