#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Generates the sample demo when it is missing or the generator has changed
# since it was written, then plays it. Without a display the run is headless
# and short, and leaves a picture behind.
set -euo pipefail
program=$(realpath "$1")
generator=$(realpath "$2")
sample=$3
stamp="$sample/.generated"
if [ ! -f "$stamp" ] || [ "$generator" -nt "$stamp" ]; then
  echo "generating the sample demo in $sample"
  rm -rf "$sample"
  "$generator" "$sample"
  touch "$stamp"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # From frame 800, past the loader and the logo, so the picture shows the show.
  echo "no display: playing headless for 300 frames; see $sample/program.log and $sample/frame-1000.png"
  exec "$program" -C "$sample" --headless --fixed-step --start 800 --frames 300 --shot 1000:frame-1000.png
fi
exec "$program" -C "$sample"
