#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The tree's C and C++ files in the one format .clang-format describes.
#   scripts/format.sh          reformats them in place (also: cmake --build build --target format)
#   scripts/format.sh --check  changes nothing; fails naming each file that differs
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }

# Tracked files only, so that build trees and fuzzers' findings stay out of it; outside a
# git checkout (a source tarball), every file of the source folders.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' file; do
    [ -f "$file" ] && files+=("$file")
  done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
else
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(find src tests bench fuzz demo -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
fi

if [ "$mode" = --check ]; then
  unformatted=()
  for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
  done
  if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted (scripts/format.sh reformats): %s\n' "${unformatted[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format says ($(clang-format --version))"
else
  clang-format -i "${files[@]}"
fi
