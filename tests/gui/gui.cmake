# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the program's own assembly and exit path with workers blocked, for the exit test.
add_executable(gui_exit_probe ${CMAKE_CURRENT_LIST_DIR}/exit_probe.cpp)
target_link_libraries(gui_exit_probe PRIVATE zevo_common_cfg zevo_gui)
# Its preview finds the media player module next to itself.
add_dependencies(gui_exit_probe zevo_media_player)
add_custom_command(TARGET gui_exit_probe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zevo_media_player>
          $<TARGET_FILE_DIR:gui_exit_probe>)

# The program with a download held open by a server, for the exit test.
add_executable(gui_download_exit_probe ${CMAKE_CURRENT_LIST_DIR}/download_exit_probe.cpp)
target_link_libraries(gui_download_exit_probe PRIVATE zevo_common_cfg zevo_gui zevo_test_support Qt6::Test)

# The program on whatever platform it starts on, for the Wayland test.
add_executable(gui_wayland_probe ${CMAKE_CURRENT_LIST_DIR}/wayland_probe.cpp)
target_link_libraries(gui_wayland_probe PRIVATE zevo_common_cfg zevo_gui zevo_test_support Qt6::Test)

# MainWindow, the list's model and view, the Qt desktop, the system services and the
# program's exit. REAL_MEDIA: the exit probe's preview starts the media stack, and the probes
# now end by returning from main, where the leak check sees that stack's one-time allocations.
zevo_add_test(test_gui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/widget_test_support.h
    ${CMAKE_CURRENT_LIST_DIR}/fake_notification_service.h
    ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/song_list_view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/song_list_model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/download_notifier_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_icon_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/download_notifier_dunst_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_downloads_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/accessibility_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_desktop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/local_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_exit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_waits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wayland_test.cpp
  LIBS zevo_gui Qt6::Test Qt6::GuiPrivate
  GUI REAL_MEDIA
  TIMEOUT 180)
add_dependencies(test_gui gui_exit_probe gui_download_exit_probe gui_wayland_probe)
target_compile_definitions(test_gui PRIVATE
  ZEVO_EXIT_PROBE="$<TARGET_FILE:gui_exit_probe>"
  ZEVO_ICON_FILE="${PROJECT_SOURCE_DIR}/assets/zevo.png"
  ZEVO_DOWNLOAD_EXIT_PROBE="$<TARGET_FILE:gui_download_exit_probe>"
  ZEVO_WAYLAND_PROBE="$<TARGET_FILE:gui_wayland_probe>")

# Showing a file in the file manager over a private session bus, which only a process that
# has not opened its session bus yet can use: an executable of its own.
zevo_add_test(test_show_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/show_file_test.cpp
  LIBS zevo_gui Qt6::Test
  GUI
  TIMEOUT 60)

# The media player module: start-up without it, loading it at the first player.
zevo_add_test(test_media_player_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_player_module_test.cpp
  LIBS zevo_gui
  GUI REAL_MEDIA
  TIMEOUT 120)
add_dependencies(test_media_player_module zevo_media_player)
get_target_property(module_folder zevo_player ZEVO_MEDIA_PLAYER_MODULE_FOLDER)
target_compile_definitions(test_media_player_module PRIVATE
  ZEVO_MEDIA_PLAYER_MODULE_DIR="$<TARGET_FILE_DIR:zevo_media_player>"
  ZEVO_MEDIA_PLAYER_MODULE_FOLDER="${module_folder}"
  ZEVO_PLAYER_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/player/data")

# Both windows for the dump through the desktop's accessibility bus (check_atspi_dump).
add_executable(gui_accessibility_probe
  ${CMAKE_CURRENT_LIST_DIR}/accessibility_probe.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/fake_media_player.cpp)
target_include_directories(gui_accessibility_probe PRIVATE ${PROJECT_SOURCE_DIR}/tests
                           ${PROJECT_SOURCE_DIR}/tests/player)
target_link_libraries(gui_accessibility_probe PRIVATE zevo_common_cfg zevo_gui zevo_test_support
                      Qt6::Test)
add_test(NAME check_atspi_dump
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/atspi_dump.py
                 $<TARGET_FILE:gui_accessibility_probe>)
set_tests_properties(check_atspi_dump PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
# The keyboard road as a screen reader hears it on that bus.
add_test(NAME check_atspi_speech
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/atspi_speech.py
                 $<TARGET_FILE:gui_accessibility_probe>)
set_tests_properties(check_atspi_speech PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
