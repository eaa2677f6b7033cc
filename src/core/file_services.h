#pragma once

// File operations over POSIX. They are plain calls, not services: tests run them on real
// (temporary) folders. Names are file-system names: bytes, taken as they are.

#include <string>

#include "text/text_types.h"

namespace zevo {

// True when a file or folder of that name exists.
bool PathExists(const std::string& name);
// True when an entry of that name is there, whatever it is: also a symlink that points
// nowhere or at itself, which no file can be created or moved over either.
bool NameTaken(const std::string& name);
// Creates the file or empties it, writes, closes. True also for empty bytes.
bool WriteWholeFile(const std::string& name, const Bytes& bytes);
// Moves the file; false when the new name exists, is invalid or its folder is missing.
// Never replaces an existing file, not even one that appears during the call. Where the
// file system can neither rename without replacing nor link, the file is copied into one
// created exclusively under the new name.
bool RenameNoReplace(const std::string& oldName, const std::string& newName);

} // namespace zevo
