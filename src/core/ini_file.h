#pragma once

// Reading and writing keys of a Windows-profile (INI) file with the profile API's semantics:
// section and key names compare without regard to ASCII case; a missing file or key gives
// the default; "key=" gives the empty text; values are read through a buffer of 10240
// bytes, so at most 10239 bytes are taken. Lines end in CR LF, LF or CR.
//
// The content is GBK, unless the file starts with a UTF-8 byte-order mark: then it is
// UTF-8. A file is written GBK as long as GBK holds what it keeps; a folder name GBK cannot
// hold turns it into a marked UTF-8 file, so the name is kept byte for byte, never as "?".

#include <string>
#include <string_view>

#include "core/file_path.h"
#include "text/text_types.h"

namespace zevo {

inline constexpr size_t kIniValueLimit = 10239;

// The value of `key` in `section` of INI file content, as ReadIniValue gives it.
Text ParseIniValue(std::string_view content, const Text& section, const Text& key,
                   const Text& defaultValue);

// A value that names a file or folder: the bytes as they stand in a UTF-8 file, converted
// from GBK in a GBK one.
FilePath ParseIniPath(std::string_view content, const Text& section, const Text& key,
                      const FilePath& defaultValue);

// `fileName` is a file-system name (UTF-8 on this platform). A text value read from a
// UTF-8 file is converted to GBK; one GBK cannot hold gives the default, never a text with
// "?" in place of its characters.
Text ReadIniValue(const std::string& fileName, const Text& section, const Text& key,
                  const Text& defaultValue);
FilePath ReadIniPath(const std::string& fileName, const Text& section, const Text& key,
                     const FilePath& defaultValue);
// Whether the file starts with a UTF-8 byte-order mark.
bool IsUtf8IniFile(const std::string& fileName);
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
// The same for a file or folder name: written GBK into a GBK file when GBK holds it,
// otherwise the file is rewritten as UTF-8 with a byte-order mark and keeps the name's bytes.
bool WriteIniPath(const std::string& fileName, const Text& section, const Text& key,
                  const FilePath& value);

} // namespace zevo
