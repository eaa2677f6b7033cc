#include "lookup/service_hosts.h"

#include "core/save_folder.h"

namespace zevo {
namespace {

// A missing key or an empty value both leave the built-in host in place.
Text ReadHost(Runtime& runtime, const FilePath& settings, const Text& key, const Text& fallback)
{
    Text host = runtime.IniRead(settings, "hosts", key, fallback);
    return host.empty() ? fallback : host;
}

} // namespace

ServiceHosts LoadServiceHosts(Runtime& runtime)
{
    const ServiceHosts defaults;
    const FilePath settings = SettingsPath(runtime);
    ServiceHosts hosts;
    hosts.player = ReadHost(runtime, settings, "player", defaults.player);
    hosts.convert = ReadHost(runtime, settings, "convert", defaults.convert);
    return hosts;
}

} // namespace zevo
