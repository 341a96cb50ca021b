#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and ffhost, and renders the built-in demo of a
# keyed person through OrvFumaroleon: a video (PNG frames where ffmpeg is absent) and a contact
# sheet, in ./demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh --render
cmake --preset default
cmake --build --preset default --target ffhost OrvFumaroleon

out_dir=demo-output
mkdir -p "$out_dir"
video="$out_dir/demo.mp4"
command -v ffmpeg >/dev/null || video="$out_dir/frames/"
build/default/host/ffhost/ffhost render build/default/plugin/OrvFumaroleon.so \
  --overwrite --output "$video" --contact-sheet "$out_dir/contact-sheet.png" "$@"
