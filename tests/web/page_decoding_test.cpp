// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// DecodePageText: which bytes become the page text, and when a declared charset is used.

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "web/event_pump.h"
#include "web/page_decoding.h"

namespace zevo {
namespace {

struct DecodeCase {
    const char* name;
    Bytes body;
    Text expected;
};

std::vector<DecodeCase> DecodeCases()
{
    const Text gbkWords = Gbk("中文歌曲");
    const std::string utf8Words = "中文歌曲";
    const Bytes zeroAt100 = std::string(100, 'a') + std::string(1, '\0') + "<meta charset=utf-8>";
    const Bytes farDeclaration = std::string(1100, ' ') + "<meta charset=utf-8>" + utf8Words;
    // The head ends inside the charset value: "ut" is all that is seen, which no decoder
    // knows, so the result is empty.
    const Bytes cutDeclaration = std::string(1024 - 16, ' ') + "<meta charset=utf-8>" + utf8Words;
    return {
        {"plain GBK without meta", "<html>" + gbkWords + "</html>",
         "<html>" + gbkWords + "</html>"},
        {"gb2312 declared in content", "<meta content=\"text/html; charset=gb2312\">" + gbkWords,
         "<meta content=\"text/html; charset=gb2312\">" + gbkWords},
        {"gbk declared", "<META CHARSET=gbk>" + gbkWords, "<META CHARSET=gbk>" + gbkWords},
        {"utf-8 in quotes", "<meta charset=\"utf-8\">" + utf8Words,
         Gbk("<meta charset=\"utf-8\">") + gbkWords},
        {"UTF-8 in capitals", "<META HTTP-EQUIV=x CONTENT='text/html; CHARSET=UTF-8'>" + utf8Words,
         Gbk("<META HTTP-EQUIV=x CONTENT='text/html; CHARSET=UTF-8'>") + gbkWords},
        {"meta and charset on different lines", "<meta\ncharset=utf-8>" + utf8Words,
         "<meta\ncharset=utf-8>" + utf8Words},
        {"zero byte at offset 100", zeroAt100, std::string(100, 'a')},
        {"declaration at byte 1100", farDeclaration, farDeclaration},
        {"declaration cut by the head", cutDeclaration, ""},
        {"unknown charset", "<meta charset=no-such-set>" + gbkWords, ""},
        {"empty body", "", ""},
    };
}

TEST(DecodePageText, TakesGbkOrDecodesTheDeclaredCharset)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePageText(c.body), c.expected);
    }
}

TEST(DecodePageText, DeclaredGbkInCapitalsGoesThroughTheDecoder)
{
    // A lead byte followed by a space is no GBK character: taken as it stands it stays,
    // decoded it is replaced.
    const Bytes body = "<meta charset=GBK>x\x81 y";
    const Text decoded = DecodePageText(body);
    EXPECT_NE(decoded, body);
    EXPECT_EQ(decoded.find('\x81'), Text::npos);
    EXPECT_EQ(decoded.rfind("<meta charset=GBK>x", 0), 0u);
    EXPECT_EQ(DecodePageText("<meta charset=gbk>x\x81 y"), "<meta charset=gbk>x\x81 y");
}

TEST(DecodePageText, DecoderReceivesTheBytesAfterAZero)
{
    // The plain text ends at the zero after "A"; decoded as UTF-16LE (an even-length head,
    // then "A\0B\0"), the "B" behind the zero comes through too.
    const Bytes body = "<meta charset=utf-16le >" + std::string("A\0B\0", 4);
    const Text decoded = DecodePageText(body);
    EXPECT_NE(decoded.find("AB"), Text::npos);
}

TEST(DecodePageText, PumpsEventsTwice)
{
    int pumps = 0;
    const EventPump pump = [&pumps] { ++pumps; };
    DecodePageText("<meta charset=utf-8>x", pump);
    DecodePageText("no declaration", pump);
    EXPECT_EQ(pumps, 4);
}

} // namespace
} // namespace zevo
