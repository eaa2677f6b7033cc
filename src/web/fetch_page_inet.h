// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// FetchPageInet: the second fetcher, returning the body as bytes, and its one-argument text
// form FetchText. In/out arguments are pointers: nullptr means left out.

#include "text/text_types.h"

namespace zevo {

// Arguments in pairs: what is sent beside what comes back where they belong together.
Bytes FetchPageInet(const Text& url, int method = 0, const Text& postText = {},
                    Text* sendCookies = nullptr, Text* returnedCookies = nullptr,
                    Text* headers = nullptr, Text* returnedHeaders = nullptr,
                    bool noRedirect = false, Bytes* postBytes = nullptr, const Text& proxy = {});

Text FetchText(const Text& url);

Text UrlHost(const Text& url, bool keepPort = false);
int UrlPort(const Text& url);
Text UrlPath(const Text& url);
Text TextAfterColon(const Text& text);

} // namespace zevo
