// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Addresses made ready for libcurl, read with libcurl's own URL parser.

#include <optional>
#include <string>

#include "text/text_types.h"

namespace zevo {

// An address made ready for libcurl: only http and https addresses qualify, bytes outside
// printable ASCII in the path and query are percent-escaped, any user name or password in it
// is removed.
struct PreparedUrl {
    std::string url;
    bool secure = false;
    long port = 0; // the port the address names, else the scheme's
};

// How an address is read.
enum class AddressForm {
    // A program text as the caller wrote it: converted to UTF-8, every byte outside printable
    // ASCII escaped as %XX. With no path it asks for "/" alone: its query (and fragment) is
    // dropped.
    ProgramText,
    // Assembled by the caller from host, port and path: the bytes as they stand, escaped as
    // libcurl escapes them (a space in the query becomes '+'); control bytes refuse it.
    Assembled,
};

std::optional<PreparedUrl> PrepareHttpUrl(const Text& address,
                                          AddressForm form = AddressForm::ProgramText);

// Whether `url` names port 0, which is no port: a proxy would be asked to connect to it.
bool NamesPortZero(const char* url);

} // namespace zevo
