// Stand-ins until the song file routines land; they do nothing.
#include "files/song_actions.h"
#include "files/song_download.h"

namespace zevo {

bool RequireAddress(AppContext&, int, const Text&) { return false; }
void StartDownload(AppContext&) {}
void DownloadSong(AppContext&) {}
void CopySongAddress(AppContext&) {}
void LocateSongFile(AppContext&) {}
bool OpenFolderAndSelect(Runtime&, const Text&) { return false; }
bool PathExists(const Text&) { return false; }

} // namespace zevo
