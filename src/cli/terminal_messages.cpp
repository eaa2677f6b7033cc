// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_messages.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace zevo::cli {

// The icon is ignored; the mutex keeps lines from workers running at once from interleaving on
// stderr.
void TerminalMessages::MessageBox(const Text& text, MessageIcon /*icon*/)
{
    const std::string line = ShownMessage(text) + "\n";
    std::lock_guard lock(m_stderr);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace zevo::cli
