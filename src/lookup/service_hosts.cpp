// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lookup/service_hosts.h"

namespace zevo {
namespace {

// A missing key or an empty value both leave the built-in host in place.
Text ReadHost(const IniFile& settings, const Text& key, const Text& fallback)
{
    Text host = settings.Value("hosts", key, fallback);
    return host.empty() ? fallback : host;
}

} // namespace

ServiceHosts LoadServiceHosts(const IniFile& settings)
{
    const ServiceHosts defaults;
    ServiceHosts hosts;
    hosts.player = ReadHost(settings, "player", defaults.player);
    hosts.convert = ReadHost(settings, "convert", defaults.convert);
    return hosts;
}

} // namespace zevo
