// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/proxy_setting.h"

#include "text/ascii_case.h"
#include "web/program_proxy.h"
#include "web/request_headers.h"

namespace zevo {

void ApplyProxySetting(const IniFile& settings)
{
    const Text value(TrimBlanks(settings.Value("net", "proxy", "")));
    SetProgramProxy(EqualsIgnoringAsciiCase(value, kDirectProxy) ? Text(kDirectProxy) : value);
}

} // namespace zevo
