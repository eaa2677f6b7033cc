// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Owning wrappers over libcurl's objects: the easy handle and a list of header lines.

#include <string>

#include <curl/curl.h>

namespace zevo {

// curl_global_init, once per process, safe from any thread. False when it failed.
bool InitCurl();

// Owns one easy handle; neither copied nor moved, as libcurl's callbacks are handed
// pointers to whatever owns it.
class CurlHandle {
public:
    CurlHandle(); // initialises libcurl first; Get() is null when that or the handle failed
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // curl_easy_setopt that reports success.
    template <typename Value> bool Set(CURLoption option, Value value)
    {
        return curl_easy_setopt(m_handle, option, value) == CURLE_OK;
    }

    // Cleans the handle up before its owner's other parts go; libcurl no longer reads what
    // it was handed or calls back afterwards.
    void Close();

private:
    CURL* m_handle = nullptr;
};

// Owns a curl_slist of header lines.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    bool Append(const std::string& line);
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

} // namespace zevo
