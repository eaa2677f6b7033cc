// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file survives a power cut whole: its new content is synced before the rename
// puts it in place, the folder after, and both before the writer says it is written.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ini_file.h"
#include "support/fs_trace.h"
#include "support/test_files.h"
#include "support/under_shim.h"

namespace zevo {
namespace {

constexpr char kTraceVariable[] = "ZEVO_TRACE_FILE";
constexpr char kFolderVariable[] = "ZEVO_TEST_SETTINGS_FOLDER";

TEST(SettingsDurabilityTest, ANewSettingIsDurableBeforeTheWriteReturns)
{
    if (test::UnderShim()) {
        // The child: writes the setting over an older file, then says so on stdout.
        const std::string file = std::string(std::getenv(kFolderVariable)) + "/zevo.ini";
        ASSERT_TRUE(WriteIniValue(FilePath(file), "a", "a", "/music/new"));
        std::fputs(("written " + file + "\n").c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    test::ScratchFolder folder("zevo-ini-sync-");
    const std::string file = folder.Path() + "/zevo.ini";
    test::WriteFileBytes(file, "[a]\r\na=/music/old\r\n");
    const std::string trace = folder.Path() + "/trace.log";
    ::setenv(kTraceVariable, trace.c_str(), 1);
    ::setenv(kFolderVariable, folder.Path().c_str(), 1);
    EXPECT_EQ(test::RunCurrentTestUnderShim(ZEVO_FS_TRACE_SHIM), 0);
    ::unsetenv(kTraceVariable);
    ::unsetenv(kFolderVariable);
    EXPECT_EQ(test::ReadFileBytes(file), "[a]\r\na=/music/new\r\n");

    const std::vector<test::TraceCall> calls = test::ReadTrace(trace);
    const std::vector<test::NamedFile> named = test::NamesMadeIn(calls, folder.Path(), "zevo.ini");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named[0].namedByMove);
    EXPECT_GT(named[0].dataSyncedAt, 0u) << "the new content is never synced";
    EXPECT_LT(named[0].dataSyncedAt, named[0].namedAt) << "synced after the rename";
    EXPECT_GT(named[0].folderSyncedAt, named[0].namedAt) << "the folder is not synced after";
    EXPECT_GT(named[0].reportedAt, named[0].folderSyncedAt) << "written before it was durable";
    // Every state a crash could leave: the old file or the whole new one.
    const auto states = test::CrashStates(calls, folder.Path(), "zevo.ini");
    test::ScratchFolder scratch("zevo-ini-crash-");
    EXPECT_TRUE(
        test::StatesWithCutFiles(states, scratch.Path(), "zevo.ini", "[a]\r\na=/music/new\r\n")
            .empty());
}

} // namespace
} // namespace zevo
