// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// FilePath: a file or folder name as the file system has it, bytes and nothing else. The
// program folder, the user's folders, a chosen or given download folder and the settings
// file are such names; they never pass through GBK, which cannot hold every name a user may
// have. A name made of program texts (a song's file name) is converted where it is made.
// Construction from a string is explicit, so no text reaches a system call unconverted.

#include <string>

namespace zevo {

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(std::string native) : m_native(std::move(native)) {}

    // The bytes handed to the system calls.
    const std::string& Native() const { return m_native; }
    const char* CStr() const { return m_native.c_str(); }
    bool IsEmpty() const { return m_native.empty(); }
    bool EndsWithSeparator() const { return !m_native.empty() && m_native.back() == '/'; }

    // This folder, "/" and `name`.
    FilePath Join(const FilePath& name) const;
    // Without trailing separators; a root stays "/".
    FilePath WithoutTrailingSeparators() const;
    // With one trailing separator added when there is none (the empty path stays empty).
    FilePath WithTrailingSeparator() const;
    // The folder that holds this file ("/" for a file in the root, empty without a "/").
    FilePath Parent() const;
    // The part after the last "/" (the whole name without one).
    FilePath LastName() const;

    friend bool operator==(const FilePath&, const FilePath&) = default;

private:
    std::string m_native;
};

} // namespace zevo
