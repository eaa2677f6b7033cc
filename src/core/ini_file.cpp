#include "core/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>


#include "os/replacement_file.h"
#include "os/unique_fd.h"
#include "text/ascii_case.h"
#include "text/codepage.h"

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

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Lines end in CR LF, LF or CR alone (as old Mac editors write them).
std::vector<std::string> SplitLines(std::string_view content)
{
    std::vector<std::string> lines;
    while (!content.empty()) {
        const size_t end = content.find_first_of("\r\n");
        lines.emplace_back(content.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const bool crLf = content.substr(end, 2) == "\r\n";
        content.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

// The file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& fileName, std::string& content)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    content = bytes.str();
    return true;
}

// Content that starts with a UTF-8 byte-order mark is UTF-8 (the mark dropped); any other
// is GBK.
bool DropUtf8Bom(std::string_view& content)
{
    if (!content.starts_with(kUtf8Bom))
        return false;
    content.remove_prefix(kUtf8Bom.size());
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

namespace {

// The value's bytes as they stand in the file, unquoted, cut at a zero byte and to the
// reader's buffer; nothing when the section or key is missing.
std::optional<std::string> FindIniValue(std::string_view content, const Text& section,
                                        const Text& key)
{
    bool inSection = false;
    for (const std::string& line : SplitLines(content)) {
        std::string_view name;
        if (SectionName(line, name)) {
            inSection = EqualsIgnoringAsciiCase(name, section);
            continue;
        }
        std::string_view k;
        std::string_view v;
        if (inSection && KeyValue(line, k, v) && EqualsIgnoringAsciiCase(k, key)) {
            // The profile reader strips one pair of surrounding quotes.
            if (HasSurroundingQuotes(v))
                v = v.substr(1, v.size() - 2);
            return TextFromBytes(std::string(v)).substr(0, kIniValueLimit);
        }
    }
    return std::nullopt;
}

} // namespace

Text ParseIniValue(std::string_view content, const Text& section, const Text& key,
                   const Text& defaultValue)
{
    const bool utf8 = DropUtf8Bom(content);
    const std::optional<std::string> value = FindIniValue(content, section, key);
    if (!value)
        return defaultValue.substr(0, kIniValueLimit);
    if (!utf8)
        return *value;
    // A text the program must hold as GBK: one GBK cannot hold counts as missing rather
    // than being used with "?" in place of its characters.
    return FitsGbk(*value) ? Utf8ToGbk(*value) : defaultValue.substr(0, kIniValueLimit);
}

FilePath ParseIniPath(std::string_view content, const Text& section, const Text& key,
                      const FilePath& defaultValue)
{
    const bool utf8 = DropUtf8Bom(content);
    const std::optional<std::string> value = FindIniValue(content, section, key);
    if (!value)
        return defaultValue;
    return FilePath(utf8 ? *value : GbkToUtf8(*value));
}

Text ReadIniValue(const std::string& fileName, const Text& section, const Text& key,
                  const Text& defaultValue)
{
    std::string content;
    if (!ReadWholeFile(fileName, content))
        return defaultValue.substr(0, kIniValueLimit);
    std::string_view body = content;
    if (DropUtf8Bom(body)) {
        // Said once per read, so the user learns why a setting of theirs is not used.
        const std::optional<std::string> value = FindIniValue(body, section, key);
        if (value && !FitsGbk(*value))
            std::fprintf(stderr,
                         "zevo: %s: [%s] %s= holds characters the program's texts (GBK) "
                         "cannot hold; the default is used instead\n",
                         fileName.c_str(), GbkToUtf8(section).c_str(), GbkToUtf8(key).c_str());
    }
    return ParseIniValue(content, section, key, defaultValue);
}

FilePath ReadIniPath(const std::string& fileName, const Text& section, const Text& key,
                     const FilePath& defaultValue)
{
    std::string content;
    if (!ReadWholeFile(fileName, content))
        return defaultValue;
    return ParseIniPath(content, section, key, defaultValue);
}

namespace {

// The name a settings file's links lead to, followed to the end, also to a file that is
// not there yet; a relative link counts from the folder that holds it.
std::string FileBehindLinks(const std::string& fileName)
{
    constexpr int kMaxHops = 40;  // as the kernel's own limit: a loop ends here
    std::filesystem::path path = fileName;
    std::error_code error;
    for (int hop = 0; hop < kMaxHops && std::filesystem::is_symlink(path, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path.string();
}

// Sets `key` in `section` of the file to `value`, bytes already in the file's encoding.
// `utf8` asks for a UTF-8 file: a GBK one is converted and marked.
bool StoreIniEntry(const std::string& fileName, const Text& section, const Text& key,
                   const std::string& value, bool utf8)
{
    std::string existing;
    ReadWholeFile(fileName, existing);
    std::string_view body = existing;
    const bool wasUtf8 = DropUtf8Bom(body);
    std::vector<std::string> lines = SplitLines(body);
    if (utf8 && !wasUtf8) {
        for (std::string& line : lines)
            line = GbkToUtf8(line);
    }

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
            inSection = EqualsIgnoringAsciiCase(name, section);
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
        if (KeyValue(lines[i], k, v) && EqualsIgnoringAsciiCase(k, key)) {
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
    if (utf8)
        out << kUtf8Bom;
    for (const std::string& line : lines)
        out << line << "\r\n";
    const std::string content = out.str();

    // A settings file that is a symlink stays one: the file it points to is replaced.
    const std::string target = FileBehindLinks(fileName);
    // Created exclusively under a name of its own: nothing planted beside the file is
    // written through, and settings written at the same time never share a half-written one.
    ReplacementFile replacement(target, ".zevo-ini-", 0666);
    return replacement.Fd() >= 0
        && WriteAll(replacement.Fd(), content.data(), content.size()) && replacement.Replace();
}

} // namespace

bool WriteIniValue(const std::string& fileName, const Text& section, const Text& key,
                   const Text& value)
{
    if (!IsStorableIniValue(section) || !IsStorableIniValue(key) || !IsStorableIniValue(value))
        return false;
    const bool utf8 = IsUtf8IniFile(fileName);
    return StoreIniEntry(fileName, section, key, utf8 ? GbkToUtf8(value) : value, utf8);
}

bool WriteIniPath(const std::string& fileName, const Text& section, const Text& key,
                  const FilePath& value)
{
    if (!IsStorableIniValue(section) || !IsStorableIniValue(key)
        || !IsStorableIniValue(value.Native()))
        return false;
    // A GBK file stays GBK while GBK can hold the name; otherwise the file becomes UTF-8.
    const bool utf8 = IsUtf8IniFile(fileName) || !FitsGbk(value.Native());
    return StoreIniEntry(fileName, section, key,
                         utf8 ? value.Native() : Utf8ToGbk(value.Native()), utf8);
}

bool IsUtf8IniFile(const std::string& fileName)
{
    std::string content;
    std::string_view view;
    if (ReadWholeFile(fileName, content))
        view = content;
    return DropUtf8Bom(view);
}

} // namespace zevo
