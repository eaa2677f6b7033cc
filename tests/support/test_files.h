// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Whole-file reads and writes and deterministic content for the tests that handle files.

#include <cstddef>
#include <string>

namespace zevo::test {

// Creates a fresh directory "<prefix>XXXXXX" in the system's temporary directory and
// returns its path; on failure the test fails and the result is empty.
std::string MakeTemporaryDirectory(const std::string& prefix);

// A fresh temporary directory for the life of the object, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) : m_path(MakeTemporaryDirectory(prefix)) {}
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The whole content of a file; `exists` tells whether it could be opened.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
// Creates the file or empties it, writes, closes; false when any step fails (an empty
// name, a missing folder, a failed write). True also for empty bytes.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// WriteWholeFile; a failure fails the test.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The name of a download's hidden partial file with number `number`:
// ".zevo-download-<number>.part".
std::string PartialName(int number);

// Bytes that differ at every position a copying fault could show; lower-case letters only
// (no zero byte), so the same bytes also stand as a text. Equal seeds give equal bytes.
std::string PatternBytes(size_t size, unsigned seed = 1);
// The same sequence over every byte value, zero bytes and line ends included, for paths
// that must carry binary content untouched.
std::string BinaryPatternBytes(size_t size, unsigned seed = 0);

} // namespace zevo::test
