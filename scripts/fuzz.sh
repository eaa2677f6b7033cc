#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time over its committed seed corpus.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${ZEVO_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEVO_WITH_GUI=OFF -DZEVO_BUILD_TESTS=OFF -DZEVO_BUILD_BENCH=OFF -DZEVO_FUZZ=ON \
  -DZEVO_SANITIZE=address,undefined >/dev/null
cmake --build "$build"

failed=0
for source in fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  corpus="fuzz/corpus/${target#fuzz_}"
  work=$(mktemp -d)
  if [ -d "$corpus" ]; then
    cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  fi
  echo "== $target (${seconds}s)"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>"$work.log"; then
    failed=1
    tail -n 60 "$work.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work.log" || true
  rm -rf "$work" "$work.log"
done
exit $failed
