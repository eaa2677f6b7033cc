# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The preview player: picture decoding, play-time text, the slider, the window with a fake
# player, and the Qt Multimedia player on local files and a loopback HTTP server.
zevo_add_test(test_player GUI REAL_MEDIA TIMEOUT 180
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/adts_length_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_media_player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_samples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_time_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/position_slider_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_mpris_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_media_player_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_playerctl_test.cpp
  LIBS zevo_player zevo_qt_media_player Qt6::Test Qt6::DBus Qt6::GuiPrivate JPEG::JPEG PNG::PNG)
target_compile_definitions(test_player PRIVATE
  ZEVO_PLAYER_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
