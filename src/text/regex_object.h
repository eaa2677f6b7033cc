#pragma once

// A regular expression set up once with a pattern, its flags and a subject, matched at
// once, and then asked about its matches. Indices are 1-based. Backed by PCRE2 (16-bit,
// JIT where available): pattern and subject are converted from GBK once, so matching works
// on characters, never on the bytes of a double-byte character. Nothing here throws.

#include <memory>
#include <optional>
#include <vector>

#include "text/text_types.h"

namespace zevo {

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject& other);            // shares the compiled expression and matches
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
    Text MatchText(int match, int* position = nullptr) const;
    Text SubmatchText(int match, int group, int* position = nullptr) const;
    int SubmatchCount() const;

private:
    struct Expression;   // compiled pattern and its settings
    struct Matches;      // subject and match offsets of the last Create
    std::shared_ptr<const Expression> m_expression;
    std::shared_ptr<const Matches> m_matches;
};

} // namespace zevo
