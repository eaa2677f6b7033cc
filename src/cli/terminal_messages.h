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
