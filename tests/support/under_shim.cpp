// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/under_shim.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX programs declare environ themselves.
extern char** environ;

namespace zevo::test {
namespace {

// Set only in the child's environment, so UnderShim() tells child from parent.
constexpr char kMarker[] = "ZEVO_UNDER_SHIM";

} // namespace

std::vector<std::string> EnvironmentWithPreload(const std::string& library,
                                                const std::vector<std::string>& extra)
{
    // LD_PRELOAD and ASAN_OPTIONS are placed first, and the inherited entries of both names are
    // dropped below, so the child sees exactly one of each.
    std::vector<std::string> env{"LD_PRELOAD=" + library,
                                 // A sanitizer runtime that is not loaded first would refuse.
                                 "ASAN_OPTIONS=verify_asan_link_order=0"};
    env.insert(env.end(), extra.begin(), extra.end());
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (!line.starts_with("LD_PRELOAD=") && !line.starts_with("ASAN_OPTIONS="))
            env.push_back(line);
    }
    return env;
}

// The pointers refer into the strings, so `lines` must not grow or be destroyed while they are in
// use.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& lines)
{
    std::vector<char*> pointers;
    for (std::string& line : lines)
        pointers.push_back(line.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool UnderShim()
{
    // Any value counts, an empty one included.
    return std::getenv(kMarker) != nullptr;
}

int RunCurrentTestUnderShim(const std::string& library)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // There is no current test outside a running test.
    if (!test)
        return -1;
    // The filter restricts the child run to this one test, for example
    // "--gtest_filter=Suite.Name".
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> env = EnvironmentWithPreload(library, {std::string(kMarker) + "=1"});
    std::vector<char*> envp = EnvironmentPointers(env);
    // /proc/self/exe is Linux's link to the running binary, so the child runs the same test
    // program.
    std::string self = "/proc/self/exe";
    // posix_spawn takes char* const arrays but does not change the strings, so the const_cast is
    // harmless.
    std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    // Blocks until the child ends; a child killed by a signal gives -1, like one that could not
    // start.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace zevo::test
