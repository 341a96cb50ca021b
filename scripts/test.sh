#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite on llvmpipe.
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = "--sanitize" ] && preset=sanitize

scripts/bootstrap.sh --render
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j 2
