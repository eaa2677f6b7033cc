// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lookup/song_cleanup.h"

#include "text/gbk.h"
#include "text/html_entities.h"
#include "text/text_helpers.h"

namespace zevo {
namespace {

// Every pair replaces all occurrences from the start of the text, letter case ignored.
constexpr std::nullopt_t kAll = std::nullopt;
constexpr std::nullopt_t kFromStart = std::nullopt;

const ReplacePair kQuestionMark{"?", " "};
const ReplacePair kBackslash{"\\", " "};
const ReplacePair kSlash{"/", " "};
const ReplacePair kColon{":", " "};
const ReplacePair kAsterisk{"*", " "};
const ReplacePair kDoubleQuote{"\"", " "};
const ReplacePair kLessThan{"<", " "};
const ReplacePair kGreaterThan{">", " "};
const ReplacePair kVerticalBar{"|", " "};

} // namespace

Text CleanSongName(const Text& name)
{
    const Text first = ReplaceMany(DecodeHtmlEntities(name), kAll, kFromStart, false, kQuestionMark,
                                   kBackslash, kSlash, kColon, kAsterisk);
    return ReplaceMany(first, kAll, kFromStart, false, kDoubleQuote, kLessThan, kGreaterThan,
                       kVerticalBar);
}

Text CleanSinger(const Text& singer)
{
    // The ampersand joining several singers becomes the ideographic enumeration comma.
    static const ReplacePair ampersand{"&", Gbk("、")};
    const Text first = ReplaceMany(DecodeHtmlEntities(singer), kAll, kFromStart, false, ampersand,
                                   kQuestionMark, kBackslash, kSlash, kColon);
    return ReplaceMany(first, kAll, kFromStart, false, kDoubleQuote, kLessThan, kGreaterThan,
                       kVerticalBar, kAsterisk);
}

Text CleanAlbum(const Text& album)
{
    return ReplaceMany(DecodeHtmlEntities(album), kAll, kFromStart, false, kQuestionMark);
}

} // namespace zevo
