// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/regular_file.h"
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

// Calls `take` with each line of `content`. Lines end in CR LF, LF or CR alone (as old Mac
// editors write them).
template <typename Take> void ForEachLine(std::string_view content, Take take)
{
    while (!content.empty()) {
        const size_t end = content.find_first_of("\r\n");
        take(content.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const bool crLf = content.substr(end, 2) == "\r\n";
        content.remove_prefix(end + (crLf ? 2 : 1));
    }
}

std::vector<std::string> SplitLines(std::string_view content)
{
    std::vector<std::string> lines;
    ForEachLine(content, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// One line in the log: the settings file, why it is not used, and what happens instead.
void LogUnusableFile(const FilePath& file, FileRead read, int error, const char* instead)
{
    std::string why;
    switch (read) {
    case FileRead::NotRegular:
        why = "is not a regular file";
        break;
    case FileRead::TooLarge:
        why = "is larger than " + std::to_string(kMaxIniFileBytes >> 20)
              + " MiB, more than any settings file holds";
        break;
    case FileRead::Failed:
        why = std::string("cannot be read (") + std::strerror(error) + ")";
        break;
    case FileRead::Read:
    case FileRead::Missing:
        return;
    }
    std::fprintf(stderr, "zevo: %s: %s; %s\n", file.CStr(), why.c_str(), instead);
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
    return v.size() >= 2
           && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''));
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

IniFile::IniFile(std::string content, FilePath file)
    : m_file(std::move(file)), m_content(std::move(content))
{
    std::string_view body = m_content;
    m_utf8 = DropUtf8Bom(body);
    const auto spanOf = [this](std::string_view part) {
        return Span{static_cast<size_t>(part.data() - m_content.data()), part.size()};
    };
    std::optional<Span> section; // keys before the first section belong to none
    ForEachLine(body, [&](std::string_view line) {
        std::string_view name;
        std::string_view key;
        std::string_view value;
        if (SectionName(line, name))
            section = spanOf(name);
        else if (section && KeyValue(line, key, value))
            m_entries.push_back(Entry{*section, spanOf(key), spanOf(value)});
    });
}

std::string_view IniFile::View(Span span) const
{
    return std::string_view(m_content).substr(span.at, span.size);
}

std::optional<std::string> IniFile::Find(const Text& section, const Text& key) const
{
    for (const Entry& entry : m_entries) {
        if (!EqualsIgnoringAsciiCase(View(entry.section), section)
            || !EqualsIgnoringAsciiCase(View(entry.key), key))
            continue;
        std::string_view v = View(entry.value);
        // The profile reader strips one pair of surrounding quotes.
        if (HasSurroundingQuotes(v))
            v = v.substr(1, v.size() - 2);
        return TextFromBytes(std::string(v)).substr(0, kIniValueLimit);
    }
    return std::nullopt;
}

Text IniFile::Value(const Text& section, const Text& key, const Text& defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    if (value && !m_utf8)
        return *value;
    // A text the program must hold as GBK: one GBK cannot hold counts as missing rather
    // than being used with "?" in place of its characters.
    if (value && FitsGbk(*value))
        return Utf8ToGbk(*value);
    if (value && !m_file.IsEmpty())
        std::fprintf(stderr,
                     "zevo: %s: [%s] %s= holds characters the program's texts (GBK) "
                     "cannot hold; the default is used instead\n",
                     m_file.CStr(), GbkToUtf8(section).c_str(), GbkToUtf8(key).c_str());
    return defaultValue.substr(0, kIniValueLimit);
}

FilePath IniFile::Path(const Text& section, const Text& key, const FilePath& defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    if (!value)
        return defaultValue;
    return FilePath(m_utf8 ? *value : GbkToUtf8(*value));
}

IniFile ReadIniFile(const FilePath& file)
{
    std::string content;
    int error = 0;
    const FileRead read = ReadRegularFile(file, kMaxIniFileBytes, Links::Follow, content, error);
    if (read != FileRead::Read) {
        LogUnusableFile(file, read, error, "the built-in settings are used");
        return IniFile();
    }
    return IniFile(std::move(content), file);
}

namespace {

// The name a settings file's links lead to, followed to the end, also to a file that is
// not there yet; a relative link counts from the folder that holds it.
FilePath FileBehindLinks(const FilePath& file)
{
    constexpr int kMaxHops = 40; // as the kernel's own limit: a loop ends here
    std::filesystem::path path = file.Native();
    std::error_code error;
    for (int hop = 0; hop < kMaxHops && std::filesystem::is_symlink(path, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return FilePath(path.native());
}

// The file a write replaces: where the links of `file` lead, and what it holds now
// (nothing when it is not there yet). Nothing when it is there but may not be replaced.
struct RewrittenFile {
    FilePath target;
    std::string existing;
    bool utf8 = false; // it starts with a UTF-8 byte-order mark
};
std::optional<RewrittenFile> FindRewrittenFile(const FilePath& settings)
{
    RewrittenFile file;
    file.target = FileBehindLinks(settings);
    int error = 0;
    // The target itself, not through a link: what is read is what the rename replaces. A
    // link still there is one that leads nowhere (a loop): it is replaced like a missing file.
    const FileRead read =
        ReadRegularFile(file.target, kMaxIniFileBytes, Links::DoNotFollow, file.existing, error);
    if (read != FileRead::Read && read != FileRead::Missing
        && !(read == FileRead::Failed && error == ELOOP)) {
        LogUnusableFile(file.target, read, error, "it is left as it is and nothing is stored");
        return std::nullopt;
    }
    std::string_view body = file.existing;
    file.utf8 = DropUtf8Bom(body);
    return file;
}

// Sets `key` in `section` of `file` to `value`, bytes already in the file's encoding.
// `utf8` asks for a UTF-8 file: a GBK one is converted and marked.
bool StoreIniEntry(const RewrittenFile& file, const Text& section, const Text& key,
                   const std::string& value, bool utf8)
{
    std::string_view body = file.existing;
    DropUtf8Bom(body);
    std::vector<std::string> lines = SplitLines(body);
    if (utf8 && !file.utf8) {
        for (std::string& line : lines)
            line = GbkToUtf8(line);
    }

    const std::string entry = key + "=" + StoredValue(value);
    bool written = false;
    bool inSection = false;
    size_t sectionEnd = 0; // index after the last line of the section found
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
    // Created exclusively under a name of its own: nothing planted beside the file is
    // written through, and settings written at the same time never share a half-written one.
    ReplacementFile replacement(file.target, ".zevo-ini-", 0666);
    return replacement.Fd() >= 0 && WriteAll(replacement.Fd(), content.data(), content.size())
           && replacement.Replace();
}

} // namespace

bool WriteIniValue(const FilePath& settings, const Text& section, const Text& key,
                   const Text& value)
{
    if (!IsStorableIniValue(section) || !IsStorableIniValue(key) || !IsStorableIniValue(value))
        return false;
    const std::optional<RewrittenFile> file = FindRewrittenFile(settings);
    return file
           && StoreIniEntry(*file, section, key, file->utf8 ? GbkToUtf8(value) : value, file->utf8);
}

bool WriteIniPath(const FilePath& settings, const Text& section, const Text& key,
                  const FilePath& value)
{
    if (!IsStorableIniValue(section) || !IsStorableIniValue(key)
        || !IsStorableIniValue(value.Native()))
        return false;
    const std::optional<RewrittenFile> file = FindRewrittenFile(settings);
    if (!file)
        return false;
    // A GBK file stays GBK while GBK can hold the name; otherwise the file becomes UTF-8.
    const bool utf8 = file->utf8 || !FitsGbk(value.Native());
    return StoreIniEntry(*file, section, key, utf8 ? value.Native() : Utf8ToGbk(value.Native()),
                         utf8);
}

} // namespace zevo
