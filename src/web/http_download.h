#pragma once

// A GET streamed into a file as it arrives, so memory stays flat whatever the size.

#include <string>

#include "web/download_outcome.h"
#include "text/text_types.h"

namespace zevo {

// How long a download may wait. No limit on the whole transfer: a large file on a slow
// line may take as long as it needs while data keeps arriving.
struct DownloadLimits {
    long connectSeconds = 30;
    // The transfer is given up when no byte arrives for this long.
    long stallSeconds = 60;
    // The body is written from this offset on, the bytes before it left as a hole: room
    // for what the caller puts in front of the body later without moving it.
    long long leadingGap = 0;
};

// `fileName` is a file-system name (UTF-8) for a new file: it is created exclusively, so an
// existing file is never opened (`written` false), and removed again unless the transfer is
// complete. Redirects are followed, http and https only, never from https down to http.
// `caFile`, when given, replaces the system's trust anchors (PEM).
DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress);
DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress, const DownloadLimits& limits,
                             const std::string& caFile = {});

} // namespace zevo
