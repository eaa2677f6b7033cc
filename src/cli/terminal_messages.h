// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Message boxes in a terminal: lines on stderr, one at a time.

#include <mutex>

#include "core/front_end.h"

namespace zevo::cli {

class TerminalMessages : public Messages {
public:
    void MessageBox(const Text& text, MessageIcon icon) override;

private:
    std::mutex m_stderr;
};

} // namespace zevo::cli
