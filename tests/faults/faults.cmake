# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Fault injection: transport faults against every fetcher, hostile answers to the search
# and the resolution, and downloads into folders that refuse them. Each case is bounded by
# short limits in the code under test, so the whole run takes well under a minute.
zevo_add_test(test_faults
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fault_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fetch_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookup_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/download_faults_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resume_faults_test.cpp
  LIBS zevo_lookup zevo_files
  THREADS
  TIMEOUT 300)

# The program with forty workers busy, closed from its loop, for the exit test.
add_executable(faults_load_exit_probe ${CMAKE_CURRENT_LIST_DIR}/load_exit_probe.cpp)
target_link_libraries(faults_load_exit_probe PRIVATE zevo_common_cfg zevo_gui zevo_test_support Qt6::Test)

# The assembled program under concurrent load, offscreen, and its exit with work in flight.
zevo_add_test(test_faults_gui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fault_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui_load_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exit_under_load_test.cpp
  LIBS zevo_gui Qt6::Test
  GUI
  TIMEOUT 300)
add_dependencies(test_faults_gui faults_load_exit_probe)
target_compile_definitions(test_faults_gui PRIVATE
  ZEVO_LOAD_EXIT_PROBE="$<TARGET_FILE:faults_load_exit_probe>")
