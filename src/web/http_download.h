#pragma once

// A GET streamed into a file as it arrives, so memory stays flat whatever the size.

#include "app/core/runtime.h"
#include "text/text_types.h"

namespace zevo {

// `fileName` is a file-system name (UTF-8). The file is created or emptied first.
DownloadOutcome DownloadFile(const Text& address, const std::string& fileName,
                             const DownloadProgress& progress);

} // namespace zevo
