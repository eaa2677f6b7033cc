#pragma once

// Reading and writing keys of a Windows-profile (INI) file, GBK content, with the profile
// API's semantics: section and key names compare without regard to ASCII case; a missing
// file or key gives the default; "key=" gives the empty text; values are read through a
// buffer of 10240 bytes, so at most 10239 bytes are taken.

#include <string>
#include <string_view>

#include "text/text_types.h"

namespace zevo {

inline constexpr size_t kIniValueLimit = 10239;

// The value of `key` in `section` of INI file content, as ReadIniValue gives it.
Text ParseIniValue(std::string_view content, const Text& section, const Text& key,
                   const Text& defaultValue);

// `fileName` is a file-system name (UTF-8 on this platform).
Text ReadIniValue(const std::string& fileName, const Text& section, const Text& key,
                  const Text& defaultValue);
// Whether a value can be stored as one line: it holds no CR or LF.
bool IsStorableIniValue(const Text& value);

// Creates the file or the section when missing; other lines stay as they were. The file is
// replaced atomically, so a failed write never leaves it half written. A section, key or
// value that holds a line break is refused (false, the file untouched): it would end the
// line and turn the rest into lines of their own. A value that the reader would change
// (blanks at either end, a pair of surrounding quotes) is written in quotes, so it reads
// back as it was.
bool WriteIniValue(const std::string& fileName, const Text& section, const Text& key,
                   const Text& value);

} // namespace zevo
