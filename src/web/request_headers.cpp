// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "web/request_headers.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/ascii_case.h"
#include "text/codepage.h"
#include "text/text_helpers.h"

namespace zevo {
namespace {

const DefaultHeaderLine kDefaultLines[] = {
    {"User-Agent: ", true, std::string("User-Agent: ").append(kDefaultUserAgent)},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded"},
    {"Cache-Control: ", true, "Cache-Control: no-cache"},
};

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void AppendHeaderLine(Text& lines, const Text& line)
{
    if (!lines.empty())
        lines += "\r\n";
    lines += line;
}

Text AddMissingHeaderLines(Text lines, std::span<const DefaultHeaderLine> defaults)
{
    for (const DefaultHeaderLine& entry : defaults) {
        if (!ContainsText(lines, entry.test, entry.ignoreCase))
            AppendHeaderLine(lines, entry.line);
    }
    return lines;
}

Text CutLinesAtLoneBreaks(const Text& lines)
{
    Text out;
    out.reserve(lines.size());
    size_t start = 0;
    while (true) {
        const size_t end = lines.find("\r\n", start);
        const Text line = lines.substr(start, end == Text::npos ? Text::npos : end - start);
        out += CutAtLineBreak(line);
        if (end == Text::npos)
            return out;
        out += "\r\n";
        start = end + 2;
    }
}

Text CutAtLineBreak(const Text& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

namespace {

Text BuildBlock(const Text& headers, const Text* sendCookies)
{
    Text block = AddMissingHeaderLines(CutLinesAtLoneBreaks(headers), kDefaultLines);
    const Text cookies = sendCookies ? CutAtLineBreak(*sendCookies) : Text();
    if (!cookies.empty()) {
        const DefaultHeaderLine cookieLine[] = {{"Cookie: ", true, "Cookie: " + cookies}};
        block = AddMissingHeaderLines(std::move(block), cookieLine);
    }
    // Every line of this block ends with CR LF, the last one too.
    return block + "\r\n";
}

std::optional<std::vector<std::string>> ParseBlock(const Text& block)
{
    struct Line {
        std::string name; // lower case, for comparison
        std::string text; // UTF-8, as sent
    };
    std::vector<Line> lines;
    std::vector<std::string> removedNames;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == Text::npos)
            end = block.size();
        const std::string_view line = std::string_view(block).substr(start, end - start);
        start = end + 2;
        if (TrimBlanks(line).empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)).empty())
            return std::nullopt;
        std::string name = LowerAsciiLetters(TrimBlanks(line.substr(0, colon)));
        const bool removes = TrimBlanks(line.substr(colon + 1)).empty();
        auto held =
            std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.name == name; });
        if (removes) {
            if (held != lines.end())
                lines.erase(held);
            // libcurl reads "Name:" as "do not send your own Name header".
            removedNames.push_back(GbkToUtf8(TrimBlanks(line.substr(0, colon))) + ":");
        } else if (held != lines.end()) {
            held->text = GbkToUtf8(line);
        } else {
            lines.push_back({std::move(name), GbkToUtf8(line)});
        }
    }
    std::vector<std::string> out;
    for (const Line& line : lines)
        out.push_back(line.text);
    out.insert(out.end(), removedNames.begin(), removedNames.end());
    const auto holds = [&](std::string_view name) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& l) { return l.name == name; });
    };
    if (!holds("accept"))
        out.push_back("Accept:");
    if (!holds("expect"))
        out.push_back("Expect:");
    return out;
}

// Most requests add no header and no cookie of their own: their block and its lines are
// always the same, built once.
const Text& DefaultBlock()
{
    static const Text block = BuildBlock({}, nullptr);
    return block;
}

const std::optional<std::vector<std::string>>& DefaultLines()
{
    static const std::optional<std::vector<std::string>> lines = ParseBlock(DefaultBlock());
    return lines;
}

} // namespace

Text BuildRequestHeaderBlock(const Text& headers, const Text* sendCookies)
{
    if (headers.empty() && (!sendCookies || sendCookies->empty()))
        return DefaultBlock();
    return BuildBlock(headers, sendCookies);
}

std::optional<std::vector<std::string>> RequestHeaderLines(const Text& block)
{
    if (block == DefaultBlock())
        return DefaultLines();
    return ParseBlock(block);
}

} // namespace zevo
