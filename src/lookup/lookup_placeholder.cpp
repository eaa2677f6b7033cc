// Stand-ins until the lookup routines land; they do nothing.
#include "lookup/address_resolution.h"
#include "lookup/service_hosts.h"
#include "lookup/song_search.h"

namespace zevo {

ServiceHosts LoadServiceHosts(Runtime&) { return {}; }
void SearchSongs(AppContext&) {}
void FillSongList(AppContext&, const Text&) {}
void StartAddressResolution(AppContext&) {}
void ResolveSongAddress(AppContext&) {}

} // namespace zevo
