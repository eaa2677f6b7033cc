// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "os/unique_fd.h"

namespace zevo::test {
namespace {

// A linear congruential sequence from `seed`; `toByte` maps each state to one byte.
template <typename ToByte> std::string GeneratePattern(size_t size, unsigned seed, ToByte toByte)
{
    std::string bytes(size, '\0');
    // The seed is scrambled once before the loop; unsigned arithmetic wraps modulo 2^32, which is
    // defined behaviour.
    unsigned state = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        // The state advances before each byte, so even the first byte comes from a stepped state.
        state = state * 1103515245u + 12345u;
        c = toByte(state);
    }
    return bytes;
}

} // namespace

std::string MakeTemporaryDirectory(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the trailing XXXXXX in place, hence the writable buffer; on success
    // `pattern` holds the created path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary directory";
        return {};
    }
    return pattern;
}

ScratchFolder::~ScratchFolder()
{
    // An empty path means creation failed, so there is nothing to remove.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path);
}

std::string ReadFileBytes(const std::string& path, bool* exists)
{
    // Binary mode keeps the bytes unchanged; when the open fails the result is empty.
    std::ifstream in(path, std::ios::binary);
    if (exists)
        *exists = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    // O_TRUNC empties an existing file; O_CLOEXEC keeps the descriptor out of child processes.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        return false;
    const bool written = WriteAll(file.Get(), bytes.data(), bytes.size());
    // Close runs even when the write failed, and a failing close alone also gives false.
    return file.Close() && written;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // ASSERT_TRUE returns only from this helper, so the calling test goes on after the recorded
    // failure.
    ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
}

std::string PartialName(int number)
{
    return ".zevo-download-" + std::to_string(number) + ".part";
}

std::string PatternBytes(size_t size, unsigned seed)
{
    // Bits 16 and up are used because the low bits of a power-of-two linear congruential sequence
    // repeat with short periods.
    return GeneratePattern(
        size, seed, [](unsigned state) { return static_cast<char>('a' + (state >> 16) % 26); });
}

std::string BinaryPatternBytes(size_t size, unsigned seed)
{
    // The cast keeps bits 16 to 23 of the state, so any of the 256 byte values can appear.
    return GeneratePattern(size, seed,
                           [](unsigned state) { return static_cast<char>(state >> 16); });
}

} // namespace zevo::test
