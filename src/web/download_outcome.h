#pragma once

// What a streamed download reports while it runs and when it ends.

#include <functional>

namespace zevo {

// How a streamed download ended. `complete` only for a 2xx status, a non-empty body and
// the whole length the server announced; `written` when the file could be created.
struct DownloadOutcome {
    bool written = false;
    bool complete = false;
    long status = 0;
    long long bytes = 0;
};
using DownloadProgress = std::function<void(long long received, long long total)>;

} // namespace zevo
