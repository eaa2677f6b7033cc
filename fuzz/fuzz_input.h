// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Splits one fuzz input into several texts at 0xFF bytes, so one target can drive routines
// of several arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo::fuzz {

inline std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts)
{
    std::vector<std::string> out(parts);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && part + 1 < parts) {
            ++part;
            continue;
        }
        out[part].push_back(static_cast<char>(data[i]));
    }
    return out;
}

// Texts never hold a zero byte.
inline std::string AsText(const std::string& bytes)
{
    return std::string(bytes.c_str());
}

} // namespace zevo::fuzz
