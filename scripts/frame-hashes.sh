#!/usr/bin/env bash
# Renders a fixed set of settings through a plug-in with ffhost and prints one SHA-256 per setting
# over the decoded pixels of all its frames (so the PNG encoder's own choices do not count), so
# that a change that must not change the picture can be checked:
#   scripts/frame-hashes.sh FFHOST PLUGIN > before.txt   ...   diff before.txt after.txt
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/frame-hashes.sh FFHOST PLUGIN" >&2; exit 2; }
ffhost=$1
plugin=$2
command -v ffmpeg >/dev/null || { echo "frame-hashes: needs ffmpeg (scripts/bootstrap.sh --render)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=(
  "defaults|"
  "neon|Palette=Neon"
  "fire|Palette=Fire"
  "ice|Palette=Ice"
  "mono|Palette=Mono"
  "pastel|Palette=Pastel"
  "acid|Palette=Acid"
  "studio3d|Studio_3D=1"
  "motion-reveal|Motion_Mode=Motion"
  "scale50|Render_Scale=50%"
  "full-frame|Scope=Full Frame"
)
for entry in "${settings[@]}"; do
  name=${entry%%|*}
  params=()
  IFS=';' read -ra pairs <<<"${entry#*|}"
  for p in "${pairs[@]}"; do params+=(--param "$p"); done
  out="$work/$name"
  "$ffhost" render "$plugin" --size 640x360 --frames 30 --quiet "${params[@]}" --output "$out/" >/dev/null
  pixels=$(ffmpeg -v error -i "$out/frame_%05d.png" -f framemd5 -pix_fmt rgba - | grep -v '^#' | sha256sum)
  printf '%s %s\n' "$name" "${pixels%% *}"
done
