#pragma once

// The request header block of FetchPage and how it reaches libcurl.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_types.h"

namespace zevo {

// The agent FetchPage names when the caller's headers name none; the file reads send it too.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

// The caller's `headers` (followed by CR LF when non-empty), then each default line whose
// test text the block does not yet contain anywhere: User-Agent, Accept, Accept-Encoding,
// Accept-Language (letter case ignored), "Content-Type:" (letter case counts),
// Cache-Control (ignored), and a Cookie line when `sendCookies` is given and non-empty.
// Every line ends with CR LF.
Text BuildRequestHeaderBlock(const Text& headers, const Text* sendCookies);

// The lines libcurl is to send for `block`, in UTF-8, taken the way the platform stack takes
// a header block: line by line, each line added, or replacing in place an earlier line of the
// same name (letter case ignored); a line with an empty value removes that header. Lines
// that switch off libcurl's own Accept and Expect headers follow when the block has none.
// Empty when a line has no name.
std::optional<std::vector<std::string>> RequestHeaderLines(const Text& block);

} // namespace zevo
