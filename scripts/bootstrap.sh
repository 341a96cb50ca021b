#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and ffhost need. Safe to run again:
# it only calls apt-get when something is missing.
#   scripts/bootstrap.sh            build + tests (Linux; clang 14 and its libFuzzer for the fuzz run;
#                                   GLFW, Dear ImGui and Xvfb for ffhost play and its tests)
#   scripts/bootstrap.sh --render   also ffmpeg, for video in and out of ffhost
#   scripts/bootstrap.sh --windows  also the mingw-w64 cross compiler, Wine and Xvfb
#   scripts/bootstrap.sh --perf     also perf, for scripts/plugin-cpu.sh
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libglew-dev libegl-dev libegl1-mesa-dev libgl1-mesa-dri libgl-dev
  libgtest-dev libstb-dev libdeflate-dev glslang-tools clang-format
  clang-14 libclang-rt-14-dev ccache
  libglfw3-dev libimgui-dev xvfb xauth xdotool
)
windows=0
for arg in "$@"; do
  case "$arg" in
    --render) packages+=(ffmpeg) ;;
    --windows) packages+=(g++-mingw-w64-x86-64 wine64 xvfb xauth dpkg-dev); windows=1 ;;
    --perf) packages+=(linux-perf) ;;
    *) echo "bootstrap: unknown option '$arg'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "bootstrap: all packages present"

# The Windows build compiles GLEW from Debian's own source package, so apt needs source entries.
# They are derived from the Debian entries this machine already uses, never written by hand.
debian_source_entries() {
  local list
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+(.*\/debian.*)$/deb-src \1/p' "$list"
  done
}

debian_source_stanzas() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian/ && !/(^|\n)Enabled:[[:space:]]*no/ {
           out = ""
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
             out = out lines[i] "\n"
           }
           printf "%s\n", out
         }' "$file"
  done
}

enable_debian_sources() {
  apt-cache showsrc glew 2>/dev/null | grep -q '^Package: glew' && return 0
  local derived=/etc/apt/sources.list.d/orv-deb-src
  local stanzas entries
  stanzas=$(debian_source_stanzas)
  entries=$(debian_source_entries)
  if [ -z "$stanzas" ] && [ -z "$entries" ]; then
    echo "bootstrap: no Debian entry in the apt source list to derive a source entry from" >&2
    exit 1
  fi
  [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$derived.sources" >/dev/null
  [ -z "$entries" ] || printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$derived.list" >/dev/null
  echo "bootstrap: enabled Debian source packages ($derived.*)"
  "${sudo_cmd[@]}" apt-get update -qq
}

# GLEW's source lands in build/windows-deps/src, where scripts/build-windows-deps.sh compiles it.
fetch_glew_source() {
  local repo src
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  src="$repo/build/windows-deps/src"
  if compgen -G "$src/glew-*/src/glew.c" >/dev/null; then return 0; fi
  enable_debian_sources
  mkdir -p "$src"
  local sandbox=()
  # As root apt would first try to drop to its sandbox user, which cannot write here.
  [ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)
  (cd "$src" && apt-get source -qq "${sandbox[@]}" glew >/dev/null)
  compgen -G "$src/glew-*/src/glew.c" >/dev/null || { echo "bootstrap: apt-get source glew gave no src/glew.c" >&2; exit 1; }
  echo "bootstrap: GLEW source in $src"
}

if [ "$windows" = 1 ]; then
  fetch_glew_source
fi
