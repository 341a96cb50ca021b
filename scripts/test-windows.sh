#!/usr/bin/env bash
# Cross-builds the Windows DLL and ffhost.exe with mingw-w64 and runs the Windows tests (CTest
# label "windows") under Wine, on one Xvfb display and one Wine server shared by all of them:
#   scripts/test-windows.sh
# Environment: ORV_LINUX_BUILD_DIR  the Linux build to compare with (default build/default; its
#              ffhost and OrvFumaroleon are built there when missing)
#              ORV_JOBS             parallel build and test jobs (default 2)
# Prints how long each step took.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux_build="${ORV_LINUX_BUILD_DIR:-$repo/build/default}"
windows_build="$repo/build/windows"
jobs="${ORV_JOBS:-2}"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

timings=()
step_start=0
step() {
  step_start=$SECONDS
  echo "== test-windows: $1"
}
step_done() { timings+=("$(printf '%-34s %4ds' "$1" $((SECONDS - step_start)))"); }

xvfb_pid=""
wineserver=""
cleanup() {
  [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

step "packages and GLEW source"
"$repo/scripts/bootstrap.sh" --windows
step_done "bootstrap --windows"

step "GLEW, GoogleTest and stb for mingw-w64"
"$repo/scripts/build-windows-deps.sh"
step_done "Windows dependencies"

step "Linux ffhost and OrvFumaroleon.so to compare with ($linux_build)"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON >/dev/null
fi
ninja -C "$linux_build" -j "$jobs" ffhost OrvFumaroleon
step_done "Linux reference build"

step "cross build ($windows_build)"
cmake --preset windows -DORV_LINUX_BUILD_DIR="$linux_build" >/dev/null
# The product, and the tests that exercise Windows code: the platform layer, the host library
# (WGL context, LoadLibraryW) and the plug-in end to end.
ninja -C "$windows_build" -j "$jobs" OrvFumaroleon ffhost orv_platform_tests orv_host_tests orv_windows_tests
step_done "Windows cross build"

step "Xvfb and Wine"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$fifo" || { echo "test-windows: Xvfb did not start" >&2; exit 1; }
rm -f "$fifo"
export DISPLAY=":$display"
"$repo/scripts/wine-run.sh" cmd /c exit
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Restarted persistent and kept running between the tests, so each Wine start costs a fraction
# of a second instead of a new server.
"$wineserver" -w
"$wineserver" -p
# Wine's own background processes start now, away from the output pipes of the tests, which
# CTest would otherwise wait on for as long as the server lives.
"$repo/scripts/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1
step_done "Xvfb and Wine prefix"

step "ctest -L windows"
status=0
ctest --test-dir "$windows_build" -L windows --output-on-failure -j "$jobs" || status=$?
step_done "Windows tests under Wine"

echo "== test-windows: time per step"
printf '   %s\n' "${timings[@]}"
exit "$status"
