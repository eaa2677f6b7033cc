// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "text/text_types.h"
#include "web/http_exchange.h"

namespace zevo {

// One GET of `address`, redirects followed (http and https only, never from https down to
// http); the body whatever the status; empty for an empty address, a failed connection, a
// certificate that does not check out or a refused redirect; the bytes so far when the
// transfer breaks off. `caFile`, when given, replaces the system's trust anchors (PEM).
Bytes HttpReadFile(const Text& address, const std::string& caFile = {});

// One GET of `address` as above that must finish whole and within bounds: the body, or
// empty when it passes `maxBytes` (stopped right there, never held in full), when the whole
// read takes longer than `maxSeconds` (however steadily the bytes trickle), or when it
// breaks off.
Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds,
                          const std::string& caFile = {});

// What the file reads, these and the download, ask alike: a GET of `address` with the
// exchange's bounds; no proxy (the settings file is the program's only configuration); the
// agent FetchPage sends by default, since servers and CDNs often refuse a request without a
// browser's.
HttpRequest FileReadRequest(const Text& address, const std::string& caFile);

} // namespace zevo
