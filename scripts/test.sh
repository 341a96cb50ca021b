#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite: the Linux build on
# llvmpipe, the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# thread tests under ThreadSanitizer, 60 s of fuzzing over plugMain, then the Windows DLL and
# ffhost.exe cross-built and tested under Wine. The 10,000-frame soak is not part of it.
# Usage: scripts/test.sh [--linux-only] [--sanitize]
#   --linux-only   skips the Windows part
#   --sanitize     runs only the suite under AddressSanitizer and UndefinedBehaviorSanitizer
# Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

everything=1
windows=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) everything=0; windows=0 ;;
    --linux-only) windows=0 ;;
    *) echo "usage: scripts/test.sh [--linux-only] [--sanitize]" >&2; exit 2 ;;
  esac
done

# Mesa's disk shader cache: one of the run's own, empty at the start, so that every run sees the
# driver as a new machine does (compiling, and writing the cache from a thread of its own).
shader_cache=$(mktemp -d)
trap 'rm -rf "$shader_cache"' EXIT
export MESA_SHADER_CACHE_DIR="$shader_cache"

timings=()
run_step() {
  local name="$1" start=$SECONDS
  shift
  echo "== test: $name"
  "$@"
  timings+=("$(printf '%-40s %5ds' "$name" $((SECONDS - start)))")
}

# build_and_test PRESET [CTEST ARGUMENTS...]
build_and_test() {
  local preset="$1"
  shift
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j 2 "$@"
}

run_step "bootstrap" scripts/bootstrap.sh --render
run_step "format" scripts/check-format.sh
if [ "$everything" = 1 ]; then
  run_step "Linux suite" build_and_test default
fi
run_step "Linux suite under ASan and UBSan" build_and_test sanitize
if [ "$everything" = 1 ]; then
  run_step "threads under TSan" build_and_test thread-sanitizer
  run_step "fuzz plugMain for 60 s" scripts/fuzz.sh 60
fi
if [ "$windows" = 1 ]; then
  run_step "Windows part under Wine" scripts/test-windows.sh
fi

echo "== test: time per step"
printf '   %s\n' "${timings[@]}"
