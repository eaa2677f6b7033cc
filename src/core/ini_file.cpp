#include "core/ini_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace zevo {
namespace {

bool IsIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsIniBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> SplitLines(std::string_view content)
{
    std::vector<std::string> lines;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        content.remove_prefix(end + 1);
    }
    return lines;
}

bool ReadLines(const std::string& fileName, std::vector<std::string>& lines)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    lines = SplitLines(content.str());
    return true;
}

// "[name]" gives name; anything else is no section header.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

bool HasSurroundingQuotes(std::string_view v)
{
    return v.size() >= 2 && ((v.front() == '"' && v.back() == '"')
                             || (v.front() == '\'' && v.back() == '\''));
}

// The value as it goes after "=": quoted when the reader would otherwise trim or unquote it.
std::string StoredValue(const Text& value)
{
    if (value.empty())
        return value;
    if (IsIniBlank(value.front()) || IsIniBlank(value.back()) || HasSurroundingQuotes(value))
        return '"' + value + '"';
    return value;
}

} // namespace

bool IsStorableIniValue(const Text& value)
{
    return value.find_first_of("\r\n") == Text::npos;
}

Text ParseIniValue(std::string_view content, const Text& section, const Text& key,
                   const Text& defaultValue)
{
    const std::vector<std::string> lines = SplitLines(content);
    const Text fallback = defaultValue.substr(0, kIniValueLimit);
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string_view name;
        if (SectionName(line, name)) {
            inSection = EqualsIgnoreCase(name, section);
            continue;
        }
        std::string_view k;
        std::string_view v;
        if (inSection && KeyValue(line, k, v) && EqualsIgnoreCase(k, key)) {
            // The profile reader strips one pair of surrounding quotes.
            if (HasSurroundingQuotes(v))
                v = v.substr(1, v.size() - 2);
            Text value(v);
            value = TextFromBytes(value);
            return value.substr(0, kIniValueLimit);
        }
    }
    return fallback;
}

Text ReadIniValue(const std::string& fileName, const Text& section, const Text& key,
                  const Text& defaultValue)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return defaultValue.substr(0, kIniValueLimit);
    std::ostringstream content;
    content << in.rdbuf();
    return ParseIniValue(content.str(), section, key, defaultValue);
}

bool WriteIniValue(const std::string& fileName, const Text& section, const Text& key,
                   const Text& value)
{
    if (!IsStorableIniValue(section) || !IsStorableIniValue(key) || !IsStorableIniValue(value))
        return false;
    std::vector<std::string> lines;
    ReadLines(fileName, lines);

    const std::string entry = key + "=" + StoredValue(value);
    bool written = false;
    bool inSection = false;
    size_t sectionEnd = 0;   // index after the last line of the section found
    bool sectionFound = false;
    for (size_t i = 0; i < lines.size() && !written; ++i) {
        std::string_view name;
        if (SectionName(lines[i], name)) {
            if (inSection)
                break;
            inSection = EqualsIgnoreCase(name, section);
            if (inSection) {
                sectionFound = true;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        std::string_view k;
        std::string_view v;
        if (KeyValue(lines[i], k, v) && EqualsIgnoreCase(k, key)) {
            lines[i] = entry;
            written = true;
        } else if (!Trim(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        if (sectionFound) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }

    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\r\n";
    const std::string content = out.str();

    const std::string temp = fileName + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        file.flush();
        if (!file) {
            file.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace zevo
