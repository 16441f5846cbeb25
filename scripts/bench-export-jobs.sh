#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Export in several processes: the sample show's first 30 seconds at
# 1920x1080, 30 frames a second, with --jobs 1, 2, 4 and 8, from an
# optimised build. Prints each run's wall time, its speed-up over one
# process and the speed-up per process, and checks that every file is the
# one-process file byte for byte. Run it on a machine with at least 8
# cores and nothing else running; `CORES=0-7` pins the runs.
#   scripts/bench-export-jobs.sh [SECONDS] [SIZE] [JOBS...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
size=${2:-1920x1080}
shift $(($# < 2 ? $# : 2))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8)
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vexmont demogen >/dev/null
show="$build/bench-show"
[ -f "$show/timeline.mx" ] || "$build/tools/demogen/demogen" "$show" >/dev/null
out=$(mktemp -d /tmp/vexmont-jobs.XXXXXX)
trap 'rm -rf "$out"' EXIT
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
echo "== $size, 30 frames a second, $seconds s; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
first=""
for n in "${jobs[@]}"; do
  start=$(date +%s.%N)
  "${pin[@]}" "$build/vexmont" -C "$show" --export "$out/jobs-$n.mp4" --size "$size" --fps 30 \
    --duration "$seconds" --jobs "$n" 2>/dev/null
  end=$(date +%s.%N)
  wall=$(echo "$end - $start" | bc -l)
  [ -n "$first" ] || first=$wall
  same=yes
  cmp -s "$out/jobs-${jobs[0]}.mp4" "$out/jobs-$n.mp4" || same=NO
  printf 'jobs %2d: %7.1f s, speed-up %5.2f (%4.2f per process), same bytes as jobs %d: %s\n' "$n" "$wall" \
    "$(echo "$first / $wall" | bc -l)" "$(echo "$first / $wall / $n" | bc -l)" "${jobs[0]}" "$same"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
