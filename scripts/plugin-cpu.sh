#!/usr/bin/env bash
# The plug-in's own CPU work per steady frame, the GL driver's excluded, in microseconds:
#   scripts/plugin-cpu.sh FFHOST PLUGIN [WxH]
# Runs `ffhost bench` twice under perf with Mesa's no-op driver (GALLIUM_NOOP: the GL calls are
# made and checked, nothing is drawn) and counts the samples taken in the plug-in library's own
# code. The difference between a short and a long run leaves out loading and instantiation.
# Installs perf (Debian's linux-perf) through the bootstrap; needs kernel.perf_event_paranoid at 2
# or below.
set -euo pipefail
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: scripts/plugin-cpu.sh FFHOST PLUGIN [WxH]" >&2; exit 2; }
ffhost=$1
plugin=$2
size=${3:-1920x1080}
"$(dirname "$0")/bootstrap.sh" --perf >/dev/null
[ -f "$plugin" ] || { echo "plugin-cpu: no plug-in at $plugin" >&2; exit 1; }

rate=20000
short=500
long=5000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
library=$(basename "$plugin")

samples() {
  GALLIUM_NOOP=1 perf record -q -F "$rate" -o "$work/perf.data" -- \
    "$ffhost" bench "$plugin" --size "$size" --frames "$1" >/dev/null 2>"$work/bench.err" ||
    { cat "$work/bench.err" >&2; exit 1; }
  perf report -i "$work/perf.data" --no-children --sort dso --stdio -F sample,dso 2>/dev/null |
    awk -v lib="$library" '$2 == lib { n += $1 } END { print n + 0 }'
}

a=$(samples "$short")
b=$(samples "$long")
awk -v a="$a" -v b="$b" -v rate="$rate" -v frames=$((long - short)) -v size="$size" 'BEGIN {
  printf "plug-in code per frame at %s: %.1f us (%d samples at %d Hz over %d frames)\n",
         size, (b - a) / rate / frames * 1e6, b - a, rate, frames }'
