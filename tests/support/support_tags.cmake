# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Reading tags back with TagLib, for the tests of tagged downloads.
target_sources(zevo_test_support PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/song_tag_reader.cpp)
target_link_libraries(zevo_test_support PUBLIC PkgConfig::TAGLIB)
