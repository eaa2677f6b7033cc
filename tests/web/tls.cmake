# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Secure requests against a TLS server on 127.0.0.1 whose certificate each run makes anew.
zevo_add_test(test_web_tls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tls_test.cpp
  LIBS zevo_web CURL::libcurl zevo_test_tls
  TIMEOUT 60)
