// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/page_decoding.h"

#include "text/codepage.h"
#include "text/regex_object.h"

namespace zevo {
namespace {

// Only the start of a page is searched for its charset declaration.
constexpr size_t kHeadBytes = 1024;

} // namespace

Text DecodePageText(const Bytes& body, const EventPump& pumpEvents)
{
    Text result = TextFromBytes(body);
    const Text head = result.substr(0, kHeadBytes);

    RegexObject declaration;
    if (declaration.Create("<meta.+?charset=[^\\w]?([-\\w]+)", head)) {
        const Text charset = declaration.SubmatchText(1, 1);
        // The exact spellings "gbk" and "gb2312" mean the page is already program text; any
        // other spelling, "GBK" included, goes through the decoder.
        if (!charset.empty() && charset != "gbk" && charset != "gb2312") {
            // The decoder gets the whole body, zero bytes included. A charset it does not
            // know yields the empty text, like a failed read of the decoder.
            Text decoded;
            DecodeNamedCharset(body, charset, decoded);
            result = TextFromBytes(decoded);
        }
        PumpEvents(pumpEvents);
    }
    PumpEvents(pumpEvents);
    return result;
}

} // namespace zevo
