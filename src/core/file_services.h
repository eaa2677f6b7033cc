#pragma once

// File operations of the runtime over POSIX. Names are file-system names: bytes, taken as
// they are.

#include <string>

#include "text/text_types.h"

namespace zevo {

// True when a file or folder of that name exists.
bool PathExistsOnDisk(const std::string& name);
// Creates the file or empties it, writes, closes. True also for empty bytes.
bool WriteWholeFile(const std::string& name, const Bytes& bytes);
// Moves the file; false when the new name exists, is invalid or its folder is missing.
// Never replaces an existing file, not even one that appears during the call.
bool RenameNoReplace(const std::string& oldName, const std::string& newName);

} // namespace zevo
