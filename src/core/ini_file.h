// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading and writing keys of a Windows-profile (INI) file with the profile API's semantics:
// section and key names compare without regard to ASCII case; a missing file or key gives
// the default; "key=" gives the empty text; values are read through a buffer of 10240
// bytes, so at most 10239 bytes are taken. Lines end in CR LF, LF or CR.
//
// The content is GBK, unless the file starts with a UTF-8 byte-order mark: then it is
// UTF-8. A file is written GBK as long as GBK holds what it keeps; a folder name GBK cannot
// hold turns it into a marked UTF-8 file, so the name is kept byte for byte, never as "?".
//
// Only a regular file of at most kMaxIniFileBytes is read or rewritten: a FIFO would block
// the reader for ever, a link to /dev/zero or a runaway file would fill the memory, and no
// settings file a person writes comes near the bound.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_path.h"
#include "text/text_types.h"

namespace zevo {

inline constexpr size_t kIniValueLimit = 10239;
inline constexpr size_t kMaxIniFileBytes = size_t{1} << 20;

// An INI file's content, parsed once: every value of one load comes from the same parse.
class IniFile {
public:
    IniFile() = default; // no file: every value is its default
    // `file` names the file in the log; empty for content that came from no file.
    explicit IniFile(std::string content, FilePath file = {});

    // The value of `key` in `section`, GBK. A value of a UTF-8 file is converted; one GBK
    // cannot hold gives the default, never a text with "?" in place of its characters, and
    // the log names the setting.
    Text Value(const Text& section, const Text& key, const Text& defaultValue) const;
    // A value that names a file or folder: the bytes as they stand in a UTF-8 file,
    // converted from GBK in a GBK one.
    FilePath Path(const Text& section, const Text& key, const FilePath& defaultValue) const;

private:
    struct Span {
        size_t at = 0;
        size_t size = 0;
    };
    struct Entry {
        Span section;
        Span key;
        Span value;
    };
    std::string_view View(Span span) const;
    // The value's bytes, unquoted and cut as the profile reader cuts them; nothing when the
    // section or key is missing.
    std::optional<std::string> Find(const Text& section, const Text& key) const;

    FilePath m_file;
    std::string m_content;
    bool m_utf8 = false;
    std::vector<Entry> m_entries;
};

// Reads the file `file` (links followed) once. A file that is missing gives an empty
// IniFile; one that is no regular file, is larger than kMaxIniFileBytes or cannot be read
// gives one too, and one line in the log names the file and why.
IniFile ReadIniFile(const FilePath& file);

// Whether a value can be stored as one line: it holds no CR or LF.
bool IsStorableIniValue(const Text& value);

// Creates the file or the section when missing; other lines stay as they were. The file is
// replaced atomically, so a failed write never leaves it half written. A section, key or
// value that holds a line break is refused (false, the file untouched): it would end the
// line and turn the rest into lines of their own. A value that the reader would change
// (blanks at either end, a pair of surrounding quotes) is written in quotes, so it reads
// back as it was. A file that is there but is no regular file, is larger than
// kMaxIniFileBytes or cannot be read is never replaced (false; the log says why): what it
// holds would be lost.
bool WriteIniValue(const FilePath& file, const Text& section, const Text& key, const Text& value);
// The same for a file or folder name: written GBK into a GBK file when GBK holds it,
// otherwise the file is rewritten as UTF-8 with a byte-order mark and keeps the name's bytes.
bool WriteIniPath(const FilePath& file, const Text& section, const Text& key,
                  const FilePath& value);

} // namespace zevo
