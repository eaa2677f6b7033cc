// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The services of the machine the program runs on: HTTP and the user's folders (work off the
// GUI thread runs as jobs, os/job_threads.h, owned by whoever starts them). Tests stand in for them; files and the settings file are plain calls on the real
// file system (file_services.h, ini_file.h), which tests place in temporary folders.
// Everything here may be called from any thread.

#include <atomic>
#include <functional>
#include <memory>

#include "os/file_path.h"
#include "text/text_types.h"
#include "web/download_outcome.h"

namespace zevo {

class SystemServices {
public:
    virtual ~SystemServices() = default;

    virtual Bytes HttpReadFile(const Text& address) = 0;
    // The HTTP file read for a small file that must come whole and soon: empty once the body
    // passes `maxBytes` or the read takes longer than `maxSeconds` in all.
    virtual Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) = 0;
    // Streams one GET of `address` into `fd`, an empty file the caller created and owns,
    // redirects followed, a broken or silent connection reconnected for the rest (see
    // ReconnectRules). `progress` hears of the bytes received and the announced total
    // (-1 when unknown), `reconnecting` of each reconnect. See DownloadOutcome for what
    // counts as complete; the caller decides what becomes of the file.
    virtual DownloadOutcome DownloadToFile(const Text& address, int fd,
                                           const DownloadProgress& progress,
                                           const ReconnectNotice& reconnecting) = 0;

    // Without a trailing separator.
    virtual FilePath ProgramDirectory() = 0;
    // With a trailing separator; empty when the desktop cannot tell.
    virtual FilePath DesktopDirectory() = 0;
    // Where the settings live (see ChooseSettingsLocation): true for a portable program,
    // whose settings file lives beside it; false for an installed one.
    virtual bool ProgramIsPortable() = 0;
    // The per-user settings base ($XDG_CONFIG_HOME, else ~/.config) without a trailing
    // separator; empty when unknown.
    virtual FilePath ConfigDirectory() = 0;
    // The user's music folder, else the download folder, without a trailing separator;
    // empty when neither is known.
    virtual FilePath UserDownloadFolder() = 0;
};

// The system services of this machine.
class LocalSystem : public SystemServices {
public:
    Bytes HttpReadFile(const Text& address) override;
    Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) override;
    DownloadOutcome DownloadToFile(const Text& address, int fd, const DownloadProgress& progress,
                                   const ReconnectNotice& reconnecting) override;

    // The executable's directory, found through /proc/self/exe (links resolved).
    FilePath ProgramDirectory() override;
    FilePath DesktopDirectory() override;
    bool ProgramIsPortable() override;
    FilePath ConfigDirectory() override;
    FilePath UserDownloadFolder() override;

    // Job threads of this process that have not finished yet.
    int LiveWorkers() const;
};

// Whether a program in `directory` counts as portable: the user may write there and it is
// not under /usr (a program there is an installed one, even for root, who may write anywhere).
bool IsPortableProgramDirectory(const FilePath& directory);

} // namespace zevo
