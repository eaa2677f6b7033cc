// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The command line of zevo-cli: a command, a keyword, row numbers and options.

#include <optional>
#include <string>
#include <vector>

namespace zevo::cli {

enum class Command { Help, Version, Search, Get, Url };

struct Options {
    Command command = Command::Help;
    std::string keyword; // UTF-8, as typed
    std::vector<int> rows; // 1-based, in the order asked, each once
    bool json = false;
    bool highQuality = false;
    std::string saveFolder; // --to: this run's download folder; empty for the setting
    int jobs = 3;
    std::string proxy; // --proxy: this run's proxy ("none": direct); empty for the setting
};

// The options, or nothing with `error` saying what is wrong (a usage error).
std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error);

// Row numbers such as "2", "3-5": the numbers in order, each once, or nothing when one of
// them is not a positive number or a range runs backwards.
std::optional<std::vector<int>> ParseRowNumbers(const std::vector<std::string>& words);

// Row numbers written short: runs of consecutive numbers as ranges, in the order given
// ("9, 20-30").
std::string RowNumbersText(const std::vector<int>& rows);

// The text of --help.
const char* UsageText();

} // namespace zevo::cli
