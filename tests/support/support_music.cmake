# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The fake music service (search, song information, link conversion, files) on loopback;
# it lives with the demo, which serves the same catalogue to the real program.
target_link_libraries(zevo_test_support PUBLIC zevo_demo_service)
# The demo service executable as a child process, for the tests of the demo and the e2e run.
target_sources(zevo_test_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/demo_service_process.cpp)
