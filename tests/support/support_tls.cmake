# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The HTTPS test server with its self-signed certificate, apart from the shared support
# library so that only the tests that need TLS link cpp-httplib and OpenSSL.
find_package(OpenSSL REQUIRED)
add_library(zevo_test_tls STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tls_test_server.cpp)
target_link_libraries(zevo_test_tls
  PUBLIC zevo_common_cfg zevo_test_support
  PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
