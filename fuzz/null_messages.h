// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Message boxes that show nothing, for fuzzing routines that report through them.

#include "core/front_end.h"

namespace zevo::fuzz {

class NullMessages : public Messages {
public:
    void MessageBox(const Text&, MessageIcon) override {}
};

} // namespace zevo::fuzz
