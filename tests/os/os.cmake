# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# File descriptors, whole reads and writes, files replaced in one step.
zevo_add_test(test_os
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unique_fd_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/replacement_file_test.cpp
  LIBS zevo_os
  TIMEOUT 60)
add_dependencies(test_os zevo_no_rename_shim)
target_compile_definitions(test_os PRIVATE ZEVO_NO_RENAME_SHIM="$<TARGET_FILE:zevo_no_rename_shim>")

# The jobs: started at lowered priority, counted, cancelled and joined.
zevo_add_test(test_job_threads THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_threads_test.cpp
  LIBS zevo_os
  TIMEOUT 60)
