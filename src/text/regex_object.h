// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A regular expression set up once with a pattern, its flags and a subject, matched at
// once, and then asked about its matches. Indices are 1-based. Backed by PCRE2 (16-bit,
// JIT where available): pattern and subject are converted from GBK once, so matching works
// on characters, never on the bytes of a double-byte character. Nothing here throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "text/text_types.h"

namespace zevo {

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject& other); // shares the compiled expression and matches
    RegexObject& operator=(const RegexObject& other);
    RegexObject(RegexObject&&) noexcept;
    RegexObject& operator=(RegexObject&&) noexcept;

    // caseSensitive defaults to false, multiline to true, global to true, quoteMarker to false.
    bool Create(const Text& pattern, const Text& subject,
                std::optional<bool> caseSensitive = std::nullopt,
                std::optional<bool> multiline = std::nullopt,
                std::optional<bool> global = std::nullopt,
                std::optional<bool> quoteMarker = std::nullopt);
    Text GetPattern() const;
    Text Replace(const Text& replacement) const;
    int MatchCount() const;
    // `position`, when given, receives the 0-based byte offset of the returned text in the
    // subject, or -1 when there is no such text (index out of range, group not taking part).
    Text MatchText(int match, int* position = nullptr) const;
    Text SubmatchText(int match, int group, int* position = nullptr) const;
    int SubmatchCount() const;

private:
    struct Expression; // compiled pattern and its settings
    struct Matches; // the subject as matched and the offsets of every match and group

    Text SpanText(int match, int group, int* position) const;
    int ByteOffsetOf(uint32_t unit) const;

    std::shared_ptr<const Expression> m_expression; // empty before the first Create
    std::shared_ptr<const Matches> m_matches; // empty when the last Create failed
    Text m_subject; // the subject of the last Create
    mutable std::vector<uint32_t> m_byteOffsets; // unit -> byte offset, built on demand
};

} // namespace zevo
