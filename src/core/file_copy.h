#pragma once

// Copies between files, for file systems that can neither rename without replacing nor
// link, and for the tagged copy of a song. Names are file-system names.

#include <string>

#include <sys/types.h>

namespace zevo {

// Appends bytes [begin, end) of `from` to `to` at its position, in the kernel where it can.
bool CopyFileBytes(int from, off_t begin, off_t end, int to);

// Copies `oldName` into `newName`, which this call creates exclusively (never replacing
// anything, not even a symlink), then removes `oldName`. On failure `newName` is removed
// again when this call created it, `oldName` stays, and errno tells why (EEXIST: the name
// is taken).
bool CopyToNewName(const std::string& oldName, const std::string& newName);

} // namespace zevo
