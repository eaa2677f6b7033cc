// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/program_proxy.h"

#include <mutex>

namespace zevo {
namespace {

std::mutex g_mutex;
std::string g_proxy;

} // namespace

void SetProgramProxy(const std::string& proxy)
{
    const std::lock_guard lock(g_mutex);
    g_proxy = proxy;
}

std::string ProgramProxy()
{
    const std::lock_guard lock(g_mutex);
    return g_proxy;
}

} // namespace zevo
