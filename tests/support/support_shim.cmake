# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A library preloaded into a test process that refuses renameat2 and link (file systems
# without no-replace renames), and the helper that reruns a test under it.
add_library(zevo_no_rename_shim SHARED ${CMAKE_CURRENT_SOURCE_DIR}/no_rename_shim.c)
target_link_libraries(zevo_no_rename_shim PRIVATE ${CMAKE_DL_LIBS})
# Without zevo_common_cfg: no sanitizer runtime that would have to be loaded before it.
target_sources(zevo_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/under_shim.cpp)
# A library preloaded into a test process that writes the order of its file-system calls
# (opens, writes, syncs, renames, links, removals, and what it prints) to a file.
add_library(zevo_fs_trace_shim SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fs_trace_shim.c)
target_link_libraries(zevo_fs_trace_shim PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
