#!/usr/bin/env bash
# The long run: the sample show played headless, one frame of show time per
# rendered frame at 320x240, through LOOPS passes of its timeline (default
# 2, about 13,000 frames). The process's resident memory is sampled once a
# second (from /proc); the run fails when it grows after the first pass by
# more than the tolerance below, or when the program does not end with
# status 0 and an empty allocation report.
# Usage: scripts/soak.sh [LOOPS]   (builds build/release and the sample first)
set -euo pipefail
cd "$(dirname "$0")/.."
loops=${1:-2}
tolerance_kb=$((24 * 1024))  # allocator and driver caches settle within this
make --no-print-directory -s deps >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release >/dev/null
show=build/soak-show
rm -rf "$show"
build/release/tools/demogen/demogen "$show" >/dev/null
pass=$(awk '$1 ~ /^[0-9]+$/ {last = $1} END {print last}' "$show/timeline.mx")
frames=$((pass * loops))
build/release/vexmont -C "$show" --headless --fixed-step --mode 320x240 --frames "$frames" &
pid=$!
samples=()
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && samples+=("$rss")
  sleep 1
done
status=0
wait "$pid" || status=$?
count=${#samples[@]}
[ "$status" -eq 0 ] || { echo "soak: the run ended with status $status"; exit 1; }
# Nothing tracked may be held at exit: the report's two lines follow each other.
awk '/Alloc Raport:/ {open = 1; next} open && /End of alloc raport/ {clean = 1} {open = 0} END {exit !clean}' \
  "$show/program.log" || { echo "soak: blocks left at exit (see $show/program.log)"; exit 1; }
[ "$count" -ge 4 ] || { echo "soak: too few samples ($count)"; exit 1; }
# The first pass's peak against every later sample (the last second is shutdown).
first_end=$((count / loops))
peak=0
for ((i = 0; i < first_end; i++)); do [ "${samples[i]}" -gt "$peak" ] && peak=${samples[i]}; done
worst=0
for ((i = first_end; i < count - 1; i++)); do [ "${samples[i]}" -gt "$worst" ] && worst=${samples[i]}; done
echo "soak: $frames frames ($loops passes of $pass), $count samples, resident after the first pass" \
  "$((peak / 1024)) MB, largest later $((worst / 1024)) MB (tolerance $((tolerance_kb / 1024)) MB)"
[ "$worst" -le $((peak + tolerance_kb)) ] || { echo "soak: resident memory grew after the first pass"; exit 1; }
