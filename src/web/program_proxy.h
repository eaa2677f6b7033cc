// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The proxy of every request that names none of its own: chosen once at start, from the
// settings file or the command line. Unset, libcurl reads http_proxy, https_proxy,
// all_proxy and no_proxy itself, as curl does; "none" is a direct connection whatever the
// environment says; anything else is a proxy address as libcurl reads it
// ("http://host:port", "socks5h://user:password@host:port", "host:port").

#include <string>

namespace zevo {

inline constexpr const char* kDirectProxy = "none";

// Sets the program's proxy; empty: the environment's.
void SetProgramProxy(const std::string& proxy);
// The program's proxy as set; empty while unset.
std::string ProgramProxy();

} // namespace zevo
