#!/usr/bin/env bash
# Plays the sample demo. Until the generator exists the sample folder is
# empty and the program shows its cleared picture. Without a display the run
# is headless and short, and leaves a picture of its first frame behind.
set -euo pipefail
program=$(realpath "$1")
sample=$2
mkdir -p "$sample"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: playing headless for 300 frames; see $sample/program.log and $sample/first-frame.png"
  exec "$program" -C "$sample" --headless --frames 300 --shot 0:first-frame.png
fi
exec "$program" -C "$sample"
