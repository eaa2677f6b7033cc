# The shell's Qt-free core: settings file, file services, the song list store.
zevo_add_test(test_app_core
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ini_file_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/save_folder_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/file_services_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_list_store_test.cpp
  LIBS zevo_app_core
  THREADS
  TIMEOUT 120)

# Runs the program's own assembly and exit path with workers blocked, for the exit test.
add_executable(app_exit_probe ${CMAKE_CURRENT_SOURCE_DIR}/exit_probe.cpp)
target_link_libraries(app_exit_probe PRIVATE zevo_common_cfg zevo_app_widgets)

# MainWindow, the list's model and view, the Qt runtime and the program's exit.
zevo_add_test(test_app_widgets
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/widget_test_support.h
    ${CMAKE_CURRENT_SOURCE_DIR}/main_window_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_list_view_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/song_list_model_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qt_runtime_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/show_file_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/program_exit_test.cpp
  LIBS zevo_app_widgets Qt6::Test
  GUI
  TIMEOUT 180)
add_dependencies(test_app_widgets app_exit_probe)
target_compile_definitions(test_app_widgets PRIVATE
  ZEVO_EXIT_PROBE="$<TARGET_FILE:app_exit_probe>")
