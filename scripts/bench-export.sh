#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Export speed: the sample show's first 30 seconds at 1280x720, at 60 and at
# 30 frames per second, from an optimised build. Prints the program's own
# report for each: frames a second, the multiple of real time, and the
# shares of rendering, reading back, converting and encoding.
#   scripts/bench-export.sh [SECONDS] [SIZE]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
size=${2:-1280x720}
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vexmont demogen >/dev/null
show="$build/bench-show"
[ -f "$show/timeline.mx" ] || "$build/tools/demogen/demogen" "$show" >/dev/null
out=$(mktemp -d /tmp/vexmont-export.XXXXXX)
trap 'rm -rf "$out"' EXIT
for fps in 60 30; do
  echo "== $size, $fps frames a second, $seconds s"
  /usr/bin/time -f "cpu %U s user + %S s system, peak %M kB" \
    "$build/vexmont" -C "$show" --export "$out/show.mp4" --size "$size" --fps "$fps" --duration "$seconds" 2>&1 |
    grep -E '^(exported|cpu)'
  ls -l "$out/show.mp4" | awk '{print "file " $5 " bytes"}'
done
