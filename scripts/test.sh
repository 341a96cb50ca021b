#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite: the Linux build on
# llvmpipe, the processor-only tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows DLL and ffhost.exe cross-built and tested under Wine.
# Usage: scripts/test.sh [--linux-only] [--sanitize] [--reliability]
#   --linux-only   skips the Windows part
#   --sanitize     runs only the sanitizer suite, every test but the soak
#   --reliability  also runs the whole suite under the sanitizers, the two-context test under
#                  ThreadSanitizer and 60 s of fuzzing over plugMain
# Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

plain=1
windows=1
reliability=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) plain=0; windows=0 ;;
    --linux-only) windows=0 ;;
    --reliability) reliability=1 ;;
    *) echo "usage: scripts/test.sh [--linux-only] [--sanitize] [--reliability]" >&2; exit 2 ;;
  esac
done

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
if [ "$plain" = 1 ]; then
  run_step "Linux suite" build_and_test default
fi
if [ "$plain" = 0 ] || [ "$reliability" = 1 ]; then
  run_step "Linux suite under ASan and UBSan" build_and_test sanitize
else
  run_step "processor tests under ASan and UBSan" build_and_test sanitize -L cpu
fi
if [ "$reliability" = 1 ]; then
  run_step "two contexts under TSan" build_and_test thread-sanitizer
  run_step "fuzz plugMain for 60 s" scripts/fuzz.sh 60
fi
if [ "$windows" = 1 ]; then
  run_step "Windows part under Wine" scripts/test-windows.sh
fi

echo "== test: time per step"
printf '   %s\n' "${timings[@]}"
