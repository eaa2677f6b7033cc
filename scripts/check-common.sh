# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash
# Shared by the check scripts (sourced): a scratch folder removed at exit, and failures
# that are all reported before the script ends.
#   zevo_check_begin NAME    sets WORK (the scratch folder) and FAILED
#   fail MESSAGE...          reports one failure and goes on
#   zevo_check_end TEXT      exits 1 after any failure, else prints TEXT

zevo_check_begin() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/zevo-$1.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
  FAILED=0
}

fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}

zevo_check_end() {
  [ "$FAILED" -eq 0 ] || exit 1
  echo "$1"
}
