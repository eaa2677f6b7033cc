// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/curl_handle.h"

namespace zevo {

bool InitCurl()
{
    // A function-local static runs curl_global_init once even with concurrent callers; a failure
    // is kept and never retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

CurlHandle::CurlHandle()
{
    if (InitCurl())
        m_handle = curl_easy_init();
}

CurlHandle::~CurlHandle()
{
    Close();
}

void CurlHandle::Close()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    // Nulling the handle lets Close run again, as the destructor does, without a second cleanup.
    m_handle = nullptr;
}

CurlHeaderList::~CurlHeaderList()
{
    curl_slist_free_all(m_list);
}

bool CurlHeaderList::Append(const std::string& line)
{
    curl_slist* longer = curl_slist_append(m_list, line.c_str());
    if (!longer)
        return false;
    m_list = longer;
    return true;
}

} // namespace zevo
