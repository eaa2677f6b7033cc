// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The new content of a file, written beside it and moved over it in one step: readers see
// the old file or the whole new one, and a failed write leaves the old one as it was.

#include <sys/types.h>

#include "os/file_path.h"
#include "os/unique_fd.h"

namespace zevo {

class ReplacementFile {
public:
    // Creates the sibling of `target` that will replace it: in the same folder, named
    // `prefix` and six random characters, created exclusively, so no one can
    // guess the name or put a link there first. It takes the permissions of `target`, so a
    // private file stays private; for a target not there yet, `mode` less the umask.
    ReplacementFile(const FilePath& target, const char* prefix, mode_t mode);
    // Removes the sibling unless it replaced the target.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // -1 when the sibling could not be created.
    int Fd() const { return m_fd.Get(); }
    const FilePath& Name() const { return m_name; }
    // Syncs the sibling's data, closes it, renames it over the target and syncs the folder,
    // so the new content is durable when this returns true. False when the sync or the close
    // reports a failed write or the rename fails (the sibling then goes with this object),
    // or when the folder's sync fails after the rename (the new content is in place then).
    bool Replace();

private:
    FilePath m_target;
    FilePath m_name;
    UniqueFd m_fd{-1};
    bool m_replaced = false;
};

} // namespace zevo
