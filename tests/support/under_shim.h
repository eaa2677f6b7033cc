#pragma once

// Runs the current test again in a child process with a preloaded library, for file-system
// faults no real file system here shows. In the child UnderShim() is true and the test
// does its checks; in the parent it asks the child's verdict:
//
//   if (!UnderShim()) { EXPECT_EQ(RunCurrentTestUnderShim(ZEVO_NO_RENAME_SHIM), 0); return; }

#include <string>

namespace zevo::test {

bool UnderShim();
// The child's exit status (0: its checks passed); -1 when it could not run or was killed.
int RunCurrentTestUnderShim(const std::string& library);

} // namespace zevo::test
