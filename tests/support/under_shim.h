// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs the current test again in a child process with a preloaded library, for file-system
// faults no real file system here shows. In the child UnderShim() is true and the test
// does its checks; in the parent it asks the child's verdict:
//
//   if (!UnderShim()) { EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0); return; }

#include <string>
#include <vector>

namespace zevo::test {

// This process's environment for a child with `library` preloaded, plus `extra` lines.
std::vector<std::string> EnvironmentWithPreload(const std::string& library,
                                                const std::vector<std::string>& extra = {});
// Pointers into `lines` for posix_spawn, ending in nullptr; valid while `lines` lives.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& lines);

bool UnderShim();
// The child's exit status (0: its checks passed); -1 when it could not run or was killed.
int RunCurrentTestUnderShim(const std::string& library);

} // namespace zevo::test
