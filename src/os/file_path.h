#pragma once

// FilePath: a file or folder name as the file system has it, bytes and nothing else. The
// program folder, the user's folders, a chosen or given download folder and the settings
// file are such names; they never pass through GBK, which cannot hold every name a user may
// have. Only a song's own file name is made of program texts (GBK): it becomes UTF-8 where
// it is joined to its folder.

#include <string>
#include <string_view>

#include "text/text_types.h"

namespace zevo {

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(std::string native) : m_native(std::move(native)) {}

    // The bytes handed to the system calls.
    const std::string& Native() const { return m_native; }
    bool IsEmpty() const { return m_native.empty(); }
    bool EndsWithSeparator() const { return !m_native.empty() && m_native.back() == '/'; }

    // This folder, "/" and `name`, a program text (GBK) converted to UTF-8.
    FilePath Join(const Text& name) const;
    // Without trailing separators; a root stays "/".
    FilePath WithoutTrailingSeparators() const;
    // With one trailing separator added when there is none (the empty path stays empty).
    FilePath WithTrailingSeparator() const;
    // The folder that holds this file ("/" for a file in the root, empty without a "/").
    FilePath Parent() const;

    friend bool operator==(const FilePath&, const FilePath&) = default;

private:
    std::string m_native;
};

// Whether the name reads back unchanged through GBK, so a GBK settings file can hold it.
bool FitsGbk(std::string_view native);

} // namespace zevo
