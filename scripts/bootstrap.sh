#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and ffhost need. Safe to run again:
# it only calls apt-get when something is missing.
#   scripts/bootstrap.sh            build + tests (Linux)
#   scripts/bootstrap.sh --render   also ffmpeg, for video in and out of ffhost
#   scripts/bootstrap.sh --windows  also the mingw-w64 cross compiler, Wine and Xvfb
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libglew-dev libegl-dev libegl1-mesa-dev libgl1-mesa-dri libgl-dev
  libgtest-dev libbenchmark-dev libstb-dev glslang-tools
)
for arg in "$@"; do
  case "$arg" in
    --render) packages+=(ffmpeg) ;;
    --windows) packages+=(g++-mingw-w64-x86-64 wine64 xvfb xauth dpkg-dev) ;;
    *) echo "bootstrap: unknown option '$arg'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "bootstrap: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "bootstrap: all packages present"
