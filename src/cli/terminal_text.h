// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text on its way to a terminal: UTF-8, free of control characters, measured in columns.

#include <string>
#include <string_view>

#include "text/text_types.h"

namespace zevo::cli {

// The UTF-8 text with every control character (C0, DEL, C1) written as a visible escape
// (\x1b, \u009b), so nothing the service sends can move the cursor, recolour the terminal
// or hide other output. Bytes that are not UTF-8 become U+FFFD.
std::string TerminalSafe(std::string_view utf8);
// A file-system name for a line in a pipe: its bytes as they are, also those that are not
// UTF-8 (a folder of the user's may be named so), control characters escaped as
// TerminalSafe escapes them, so the line keeps its fields and names the file.
std::string PipeSafePath(std::string_view path);
// A program text (GBK) as TerminalSafe UTF-8.
std::string ShownText(const Text& gbk);
// The text as TerminalSafe shows it, in at most `columns` columns (at least one): whole
// when it fits, else cut with "…" at the end. A character or an escape is never cut in two.
std::string ShownWithin(std::string_view utf8, int columns);
// A program text (GBK) as ShownWithin shows it; only as much of it is read as can be shown.
std::string ShownTextWithin(const Text& gbk, int columns);

// Texts in messages (the service's answers among them) are cut to this many columns.
inline constexpr int kMessageColumns = 160;
// A message's text (GBK), cut to kMessageColumns.
std::string ShownMessage(const Text& gbk);

// Columns the text takes on a terminal: East Asian wide and fullwidth characters two,
// combining marks and format characters none, everything else one.
int DisplayWidth(std::string_view utf8);
// The text cut to at most `columns` columns (never in the middle of a character), with
// nothing to say that it was cut: for lines that must not wrap.
std::string FitToWidth(std::string_view utf8, int columns);
// The text followed by spaces up to `columns` columns.
std::string PadToWidth(std::string_view utf8, int columns);

} // namespace zevo::cli
