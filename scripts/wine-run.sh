#!/usr/bin/env bash
# Runs one Windows program under Wine, headless:  scripts/wine-run.sh PROGRAM.exe [ARGS...]
# - the Wine prefix (WINEPREFIX, default build/wine-prefix) is prepared once and then reused,
#   since Wine's first start takes most of a minute;
# - with no DISPLAY, a private Xvfb is started for this run and stopped afterwards, so Wine's
#   WGL reaches Mesa through GLX; with DISPLAY set (scripts/test-windows.sh shares one), it is used;
# - Wine's own diagnostics stay quiet unless WINEDEBUG asks for them.
# The program's exit code is returned.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and Wine would otherwise ask to install them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "wine-run: Wine is not installed; run scripts/bootstrap.sh --windows" >&2
  exit 127
fi
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver="$(dirname "$wine")/wineserver"

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

xvfb_pid=""
stop_xvfb() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_xvfb EXIT

start_private_xvfb() {
  command -v Xvfb >/dev/null || { echo "wine-run: Xvfb is not installed; run scripts/bootstrap.sh --windows" >&2; exit 127; }
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$display" ]; then
    echo "wine-run: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$display"
}

prepare_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Several tests may start at once; only one of them prepares the prefix.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-run: could not prepare the Wine prefix $WINEPREFIX" >&2; exit 1; }
  fi
  flock -u 9
  exec 9>&-
}

[ -n "${DISPLAY:-}" ] || start_private_xvfb
prepare_prefix

status=0
"$wine" "$@" || status=$?
# A private display must outlive the program's Wine processes, not only the program itself.
[ -z "$xvfb_pid" ] || "$wineserver" -w
exit "$status"
