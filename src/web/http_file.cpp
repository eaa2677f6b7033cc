// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/http_file.h"

#include "web/request_headers.h"

namespace zevo {

HttpRequest FileReadRequest(const Text& address, const std::string& caFile)
{
    HttpRequest request;
    request.address = address;
    request.userAgent = kDefaultUserAgent;
    request.caFile = caFile;
    return request;
}

Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds,
                          const std::string& caFile)
{
    HttpRequest request = FileReadRequest(address, caFile);
    request.totalMs = maxSeconds * 1000;
    request.maxBodyBytes = maxBytes;
    HttpResult result = PerformHttpExchange(request);
    if (result.failure != HttpFailure::None)
        return {};
    return std::move(result.body);
}

Bytes HttpReadFile(const Text& address, const std::string& caFile)
{
    HttpResult result = PerformHttpExchange(FileReadRequest(address, caFile));
    // A failed connection or request gives nothing; a body that broke off gives what came.
    if (result.failure != HttpFailure::None && result.failure != HttpFailure::BrokeOff)
        return {};
    return std::move(result.body);
}

} // namespace zevo
