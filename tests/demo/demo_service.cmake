# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The stand-alone demo service, run as a child process on a free loopback port.
zevo_add_test(test_demo_service
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_service_test.cpp
  TIMEOUT 60)
add_dependencies(test_demo_service zevo-demo-service)
target_compile_definitions(test_demo_service PRIVATE
  ZEVO_DEMO_SERVICE="$<TARGET_FILE:zevo-demo-service>"
  ZEVO_DEMO_MEDIA_DIR="${PROJECT_SOURCE_DIR}/demo/media")
