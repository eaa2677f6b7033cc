#include "lookup/service_hosts.h"

#include "core/ini_file.h"
#include "core/save_folder.h"

namespace zevo {
namespace {

// A missing key or an empty value both leave the built-in host in place.
Text ReadHost(const FilePath& settings, const Text& key, const Text& fallback)
{
    Text host = ReadIniValue(settings.Native(), "hosts", key, fallback);
    return host.empty() ? fallback : host;
}

} // namespace

ServiceHosts LoadServiceHosts(SystemServices& system)
{
    const ServiceHosts defaults;
    const FilePath settings = SettingsPath(system);
    ServiceHosts hosts;
    hosts.player = ReadHost(settings, "player", defaults.player);
    hosts.convert = ReadHost(settings, "convert", defaults.convert);
    return hosts;
}

} // namespace zevo
