// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace zevo {

// A program text: GBK (code page 936) bytes. By convention a Text holds no zero byte;
// TextFromBytes cuts at the first one.
using Text = std::string;

// A byte string with an explicit length; may hold zero bytes.
using Bytes = std::string;

// Bytes become text by taking the bytes before the first zero byte.
inline Text TextFromBytes(const Bytes& bytes)
{
    return Text(bytes.c_str());
}

} // namespace zevo
