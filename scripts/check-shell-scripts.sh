#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every shell script of the tree passes shellcheck: the two commands, CI's entry, the
# benchmarks' runner, scripts/, the tests' scripts and the bash completion.
#   scripts/check-shell-scripts.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts=(run test .ci/run bench/run src/cli/completions/zevo-cli.bash)
while IFS= read -r -d '' file; do
  scripts+=("$file")
done < <(find scripts tests -name '*.sh' -type f -print0 | sort -z)

# -x follows the files they source (scripts/packages.sh, scripts/check-common.sh).
shellcheck -x "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
