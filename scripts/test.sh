#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Linux build on
# llvmpipe, then the Windows DLL and ffhost.exe cross-built and tested under Wine.
# Usage: scripts/test.sh [--linux-only] [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
windows=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) preset=sanitize; windows=0 ;;
    --linux-only) windows=0 ;;
    *) echo "usage: scripts/test.sh [--linux-only] [--sanitize]" >&2; exit 2 ;;
  esac
done

scripts/bootstrap.sh --render
scripts/check-format.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j 2

if [ "$windows" = 1 ]; then
  scripts/test-windows.sh
fi
