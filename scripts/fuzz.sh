#!/usr/bin/env bash
# Builds the libFuzzer target over plugMain (preset "fuzz": clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for SECONDS (default 60) from the corpus kept in
# tests/fuzz/corpus. New inputs go to build/fuzz/corpus; crashes to build/fuzz/artifacts.
#   scripts/fuzz.sh [SECONDS]
# Merge what a long run found back into the kept corpus with
#   build/fuzz/tests/fuzz/orv_plugmain_fuzzer -merge=1 tests/fuzz/corpus build/fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus build/fuzz/artifacts
ASAN_OPTIONS=detect_leaks=0 build/fuzz/tests/fuzz/orv_plugmain_fuzzer \
  -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus tests/fuzz/corpus
