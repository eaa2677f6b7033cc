#pragma once

// What the two file reads, HttpReadFile and DownloadFile, ask of libcurl alike.

#include <string>

#include "web/curl_handle.h"

namespace zevo {

// Puts the shared options on `curl`: the prepared address; http and https only; redirects
// followed up to `maxRedirects`, but never from https down to plain http; no proxy from the
// environment (the settings file is the program's only configuration); the agent FetchPage
// sends by default, since servers and CDNs often refuse a request without a browser's; the
// connect time-out. Certificates are always checked; `caFile`, when not empty, is a PEM file
// of trust anchors used in place of the system's.
bool SetFileRequestOptions(CurlHandle& curl, const PreparedUrl& url, long connectMs,
                           long maxRedirects, const std::string& caFile);

} // namespace zevo
