#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The long run: the sample show played headless, one frame of show time per
# rendered frame (--fixed-step) at 320x240, through LOOPS passes of its
# timeline (default 2, about 13,000 frames). The program logs its resident
# memory and the allocation tracker's total every 500 frames and at the end
# of each pass (--memory-log); the run fails when, after the first pass,
#   - resident memory rises above the first pass's peak by more than 24 MB
#     (what the allocator and the GL driver's caches may still settle into), or
#   - the tracker holds more than it ever held in the first pass (no
#     tolerance: the show allocates while it loads, never per frame),
# or when the program does not end with status 0 and an empty allocation
# report.
#
# Usage: scripts/soak.sh [LOOPS] [LAYOUT]
#   LAYOUT (hall, island, screen, stage, garden, dance) plays that layout
#   alone, LOOPS times its stretch of the sample timeline.
set -euo pipefail
cd "$(dirname "$0")/.."
loops=${1:-2}
layout=${2:-}
tolerance_kb=$((24 * 1024))
every=500
make --no-print-directory -s deps >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release >/dev/null
show=build/soak-show
rm -rf "$show"
build/release/tools/demogen/demogen "$show" >/dev/null
if [ -n "$layout" ]; then
  # The layout's stretch: from the previous line's end frame to its own.
  length=$(awk -v name="layouts/$layout.txt" '$1 ~ /^[0-9]+$/ {if ($3 == name && !found) {print $1 - prev; found = 1} prev = $1}' \
    "$show/timeline.mx")
  [ -n "$length" ] || { echo "soak: no layout $layout in the sample timeline"; exit 2; }
  printf '%s 0 layouts/%s.txt\n' "$length" "$layout" >"$show/timeline.mx"
fi
pass=$(awk '$1 ~ /^[0-9]+$/ {last = $1} END {print last}' "$show/timeline.mx")
frames=$((pass * loops))
# Samples every 500 frames and at every pass's end: the greatest common
# divisor of the two keeps both on the frames logged.
gcd() { local a=$1 b=$2; while [ "$b" -ne 0 ]; do local t=$((a % b)); a=$b; b=$t; done; echo "$a"; }
log_every=$(gcd "$every" "$pass")
status=0
build/release/vexmont -C "$show" --headless --fixed-step --mode 320x240 --frames "$frames" \
  --memory-log "$log_every" || status=$?
[ "$status" -eq 0 ] || { echo "soak: the run ended with status $status"; exit 1; }
# Nothing tracked may be held at exit: the report's two lines follow each other.
awk '/Alloc Raport:/ {open = 1; next} open && /End of alloc raport/ {clean = 1} {open = 0} END {exit !clean}' \
  "$show/program.log" || { echo "soak: blocks left at exit (see $show/program.log)"; exit 1; }

# "Memory at frame F: resident R kB, tracked T bytes", kept every 500 frames
# and at each pass's end.
awk -v pass="$pass" -v every="$every" -v tolerance="$tolerance_kb" -v label="${layout:-the sample show}" '
  /Memory at frame/ {
    f = $6 + 0; r = $8 + 0; t = $11 + 0
    if (f % every != 0 && f % pass != 0) next
    if (f <= pass) { if (r > peakR) peakR = r; if (t > peakT) peakT = t }
    else { if (r > worstR) worstR = r; if (t > worstT) worstT = t; later++ }
    if (f % pass == 0) printf "soak: %s, end of pass %d (frame %d): resident %.1f MB, tracked %d bytes\n", label, f / pass, f, r / 1024, t
    samples++
  }
  END {
    if (samples < 2 || later < 1) { print "soak: too few memory samples in the log"; exit 1 }
    printf "soak: %d samples; first pass peak %.1f MB resident, %d bytes tracked; later peak %.1f MB, %d bytes (tolerance %d MB resident, none tracked)\n",
      samples, peakR / 1024, peakT, worstR / 1024, worstT, tolerance / 1024
    if (worstR > peakR + tolerance) { print "soak: resident memory grew after the first pass"; exit 1 }
    if (worstT > peakT) { print "soak: tracked memory grew after the first pass"; exit 1 }
  }' "$show/program.log"
