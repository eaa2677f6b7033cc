// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// FetchPage: one complete HTTP or HTTPS request over libcurl, the body returned as GBK text.
// Arguments in their fixed order. In arguments left out behave as empty, 0 or false; an out
// argument left out (nullptr) is written nowhere. `sendCookies` is the one in argument whose
// omission (nullptr) differs from an empty text. `pumpEvents` is the caller's: it runs the
// pending window events of the calling thread after most failures, after each response
// header line and around decoding; a caller without a window loop leaves it out.

#include "text/text_types.h"
#include "web/event_pump.h"

namespace zevo {

Text FetchPage(const Text& url, int method = 0, const Text& postText = {},
               Text* sendCookies = nullptr, Text* returnedCookies = nullptr,
               const Text& headers = {}, Text* returnedHeaders = nullptr, bool noRedirect = false,
               const Text& userName = {}, const Text& password = {}, const Text& proxy = {},
               const Text& proxyUserName = {}, const Text& proxyPassword = {},
               int timeoutSeconds = 0, Text* location = nullptr, Text* statusText = nullptr,
               Bytes* returnedBody = nullptr, const EventPump& pumpEvents = {});

// Whether `statusText`, as FetchPage wrote it, is one of its numbered failure texts rather
// than a response status.
bool IsFetchFailureText(const Text& statusText);

} // namespace zevo
