// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/gbk_chars.h"
#include "text/gbk_offsets.h"
#include "text/line_anchors.h"

namespace zevo {
namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};
using CompileContextPtr = std::unique_ptr<pcre2_compile_context, CompileContextDeleter>;

// A match context with a JIT stack larger than the engine's 32 KiB default, for patterns that
// repeat groups over long subjects. One per thread: a JIT stack serves one match at a time.
pcre2_match_context* JitMatchContext()
{
    struct Holder {
        std::unique_ptr<pcre2_jit_stack, JitStackDeleter> stack{
            pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr)};
        std::unique_ptr<pcre2_match_context, MatchContextDeleter> context{
            pcre2_match_context_create(nullptr)};
        Holder()
        {
            if (stack && context)
                pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
        }
    };
    thread_local Holder holder;
    return holder.context.get();
}

// Marks a group that took no part in a match.
constexpr uint32_t kUnset = UINT32_MAX;

PCRE2_SPTR AsPcre(const char16_t* units)
{
    return reinterpret_cast<PCRE2_SPTR>(units);
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// GBK of a piece of the subject; ASCII, such as ids and numbers, needs no converter.
Text EncodeGbk(std::u16string_view units)
{
    bool ascii = true;
    for (const char16_t unit : units)
        ascii &= unit < 0x80;
    if (!ascii)
        return Utf16ToGbk(units);
    Text out(units.size(), '\0');
    for (size_t i = 0; i < units.size(); ++i)
        out[i] = static_cast<char>(units[i]);
    return out;
}

// Where the search goes on after an empty match at `pos`: one character further, keeping a
// surrogate pair whole.
size_t StepPastEmptyMatch(std::u16string_view subject, size_t pos)
{
    if (pos + 1 < subject.size() && IsHighSurrogate(subject[pos])
        && IsLowSurrogate(subject[pos + 1]))
        return pos + 2;
    return pos + 1;
}

} // namespace

struct RegexObject::Expression {
    Text pattern; // as GetPattern reports it: after the quote markers were replaced
    CodePtr code; // empty when the engine rejected the pattern
    bool global = true;
    bool jit = false;
    uint32_t groupCount = 0;

    // Compiles the pattern with settings that keep the syntax callers rely on: \w and its
    // negation ASCII-only (no PCRE2_UCP), the dot stops at a line feed, "$" without
    // multiline only at the very end, and with multiline both anchors at every line.
    void Compile(bool ignoreCase, bool multiline)
    {
        std::u16string units = GbkToUtf16(pattern);
        if (multiline)
            units = AnchorLinesAtCarriageReturns(units);
        CompileContextPtr context(pcre2_compile_context_create(nullptr));
        if (!context)
            return;
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
        // PCRE2_MATCH_INVALID_UTF lets the engine meet any subject safely without a full check
        // of the subject before every match.
        uint32_t options = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_MATCH_INVALID_UTF;
        options |= ignoreCase ? PCRE2_CASELESS : 0;
        options |= multiline ? (PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX) : PCRE2_DOLLAR_ENDONLY;
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        code.reset(pcre2_compile(AsPcre(units.data()), units.size(), options, &error, &errorOffset,
                                 context.get()));
        if (!code)
            return;
        jit = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
        pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);
    }

    // One match from `start`; the result code of the engine.
    int MatchFrom(std::u16string_view subject, size_t start, pcre2_match_data* data) const
    {
        if (jit) {
            const int rc = pcre2_jit_match(code.get(), AsPcre(subject.data()), subject.size(),
                                           start, 0, data, JitMatchContext());
            if (rc != PCRE2_ERROR_JIT_STACKLIMIT)
                return rc;
            // The interpreter keeps its backtracking frames on the heap, not on a fixed stack.
        }
        return pcre2_match(code.get(), AsPcre(subject.data()), subject.size(), start,
                           PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data, nullptr);
    }
};

struct RegexObject::Matches {
    std::u16string subject; // the subject as the engine saw it
    std::vector<uint32_t> offsets; // per match: start and end of the match, then of each group
    size_t slotsPerMatch = 2;
    size_t count = 0;

    // Runs the expression over the whole subject; false when the engine fails.
    bool Collect(const Expression& expression)
    {
        if (subject.size() >= kUnset)
            return false;
        MatchDataPtr data(pcre2_match_data_create_from_pattern(expression.code.get(), nullptr));
        if (!data)
            return false;
        slotsPerMatch = (size_t{expression.groupCount} + 1) * 2;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        size_t start = 0;
        while (start <= subject.size()) {
            const int rc = expression.MatchFrom(subject, start, data.get());
            if (rc == PCRE2_ERROR_NOMATCH)
                break;
            if (rc < 0)
                return false;
            for (size_t slot = 0; slot < slotsPerMatch; ++slot)
                offsets.push_back(
                    ovector[slot] == PCRE2_UNSET ? kUnset : static_cast<uint32_t>(ovector[slot]));
            ++count;
            if (!expression.global)
                break;
            // Matches do not overlap; after an empty one the search moves on one character.
            const size_t end = ovector[1];
            start = end > ovector[0] ? end : StepPastEmptyMatch(subject, end);
        }
        return true;
    }

    // Start and end of group `group` (0 for the whole match) of match `match`, both 0-based.
    bool Span(size_t match, size_t group, uint32_t& begin, uint32_t& end) const
    {
        const size_t slot = match * slotsPerMatch + group * 2;
        begin = offsets[slot];
        end = offsets[slot + 1];
        return begin != kUnset && end != kUnset && begin <= end;
    }
};

namespace {

// The last few compiled expressions, shared by every thread: the page decoder and the search
// use the same patterns again and again, and compiling (with JIT) costs far more than a
// match over a short subject. A compiled pattern is read-only and may serve several threads
// at once; each match brings its own match data and JIT stack.
template <typename Expression> class ExpressionCache {
public:
    using Pointer = std::shared_ptr<const Expression>;

    template <typename Build>
    Pointer Find(const Text& pattern, bool ignoreCase, bool multiline, bool global, Build build)
    {
        const Key key{pattern, ignoreCase, multiline, global};
        {
            std::lock_guard lock(m_mutex);
            const auto held = std::find_if(m_entries.begin(), m_entries.end(),
                                           [&](const Entry& entry) { return entry.key == key; });
            if (held != m_entries.end()) {
                m_entries.splice(m_entries.begin(), m_entries, held);
                return held->expression;
            }
        }
        // Compiled outside the lock; two threads may compile the same pattern once each.
        Pointer expression = build();
        std::lock_guard lock(m_mutex);
        m_entries.push_front({key, expression});
        if (m_entries.size() > kCapacity)
            m_entries.pop_back();
        return expression;
    }

private:
    static constexpr size_t kCapacity = 16;
    struct Key {
        Text pattern;
        bool ignoreCase;
        bool multiline;
        bool global;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        Pointer expression;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

} // namespace

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;
RegexObject::RegexObject(RegexObject&&) noexcept = default;
RegexObject& RegexObject::operator=(RegexObject&&) noexcept = default;

bool RegexObject::Create(const Text& pattern, const Text& subject,
                         std::optional<bool> caseSensitive, std::optional<bool> multiline,
                         std::optional<bool> global, std::optional<bool> quoteMarker)
{
    const bool ignoreCase = !caseSensitive.value_or(false);
    const bool lines = multiline.value_or(true);
    const bool everyMatch = global.value_or(true);
    Text text =
        quoteMarker.value_or(false) ? gbk::ReplaceQuoteMarkers(pattern) : TextFromBytes(pattern);
    // Never destroyed: a worker may still match while the process ends.
    static auto* const cache = new ExpressionCache<Expression>;
    const std::shared_ptr<const Expression> expression =
        cache->Find(text, ignoreCase, lines, everyMatch, [&] {
            auto compiled = std::make_shared<Expression>();
            compiled->global = everyMatch;
            compiled->pattern = std::move(text);
            compiled->Compile(ignoreCase, lines);
            return std::shared_ptr<const Expression>(std::move(compiled));
        });

    m_expression = expression;
    m_matches.reset();
    m_subject = TextFromBytes(subject);
    m_byteOffsets.clear();
    if (!expression->code)
        return false;

    auto matches = std::make_shared<Matches>();
    matches->subject = GbkToUtf16(m_subject);
    if (!matches->Collect(*expression))
        return false;
    m_matches = std::move(matches);
    return true;
}

Text RegexObject::GetPattern() const
{
    return m_expression ? m_expression->pattern : Text();
}

Text RegexObject::Replace(const Text& replacement) const
{
    if (!m_expression || !m_expression->code)
        return {};
    const std::u16string subject = GbkToUtf16(m_subject);
    const std::u16string with = GbkToUtf16(TextFromBytes(replacement));
    uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY
                       | PCRE2_SUBSTITUTE_UNKNOWN_UNSET;
    if (m_expression->global)
        options |= PCRE2_SUBSTITUTE_GLOBAL;
    std::u16string out(subject.size() + with.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE length = out.size();
        const int rc =
            pcre2_substitute(m_expression->code.get(), AsPcre(subject.data()), subject.size(), 0,
                             options, nullptr, nullptr, AsPcre(with.data()), with.size(),
                             reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc >= 0)
            return Utf16ToGbk(std::u16string_view(out).substr(0, length));
        if (rc != PCRE2_ERROR_NOMEMORY)
            return {};
        // The first try reported the room the whole result needs.
        out.assign(length, u'\0');
    }
    return {};
}

int RegexObject::MatchCount() const
{
    if (!m_matches)
        return 0;
    return m_matches->count > INT_MAX ? INT_MAX : static_cast<int>(m_matches->count);
}

Text RegexObject::MatchText(int match, int* position) const
{
    return SpanText(match, 0, position);
}

Text RegexObject::SubmatchText(int match, int group, int* position) const
{
    // Group 0 would be the whole match; groups are counted from 1.
    return SpanText(match, group < 1 ? -1 : group, position);
}

int RegexObject::SubmatchCount() const
{
    if (!m_matches || m_matches->count == 0)
        return 0;
    return static_cast<int>(m_expression->groupCount);
}

Text RegexObject::SpanText(int match, int group, int* position) const
{
    int scratch = 0;
    int& where = position ? *position : scratch;
    where = -1;
    if (!m_matches || match < 1 || static_cast<size_t>(match) > m_matches->count || group < 0
        || static_cast<uint32_t>(group) > m_expression->groupCount)
        return {};
    uint32_t begin = 0;
    uint32_t end = 0;
    if (!m_matches->Span(static_cast<size_t>(match - 1), static_cast<size_t>(group), begin, end))
        return {};
    if (position)
        where = ByteOffsetOf(begin);
    return EncodeGbk(std::u16string_view(m_matches->subject).substr(begin, end - begin));
}

int RegexObject::ByteOffsetOf(uint32_t unit) const
{
    if (m_byteOffsets.empty())
        m_byteOffsets = MapUnitsToGbkBytes(m_subject);
    // The map has one entry per unit of the subject the engine saw, and one for its end.
    if (m_byteOffsets.size() != m_matches->subject.size() + 1 || unit >= m_byteOffsets.size())
        return -1;
    return m_byteOffsets[unit] > INT_MAX ? -1 : static_cast<int>(m_byteOffsets[unit]);
}

} // namespace zevo
