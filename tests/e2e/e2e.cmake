# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The assembled program driven through its widgets against the stand-alone demo service,
# as a user of `./run demo` would: search, resolve, download, copy, locate and preview.
# With ZEVO_SCREENSHOT_DIR set it also saves the pictures of the README there, e.g.
#   ZEVO_SCREENSHOT_DIR=$PWD/docs QT_QPA_PLATFORM=xcb GST_PLUGIN_FEATURE_RANK=fakeaudiosink:MAX \
#     dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
#     build/tests/e2e/program/test_e2e --gtest_filter='*SearchResolve*'

zevo_add_test(test_e2e GUI REAL_MEDIA TIMEOUT 180
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_file_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_walkthrough_test.cpp
  LIBS zevo_gui zevo_player Qt6::Test Qt6::DBus)
add_dependencies(test_e2e zevo-demo-service)
# The program reads zevo.ini from its own directory: this executable gets a directory that
# no other test shares, so the settings file the test writes there is its alone.
set_target_properties(test_e2e PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/program)
target_compile_definitions(test_e2e PRIVATE
  ZEVO_DEMO_SERVICE="$<TARGET_FILE:zevo-demo-service>"
  ZEVO_DEMO_MEDIA_DIR="${PROJECT_SOURCE_DIR}/demo/media")
# The program finds its media player module next to itself.
add_custom_command(TARGET test_e2e POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zevo_media_player>
          $<TARGET_FILE_DIR:test_e2e>)
