#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The draw profiler, preloaded into a preview of a one-box scene, reports
# the frames it counted, the box's draw with the fragments it left and the
# frame's clear, and a total.
#
#   draw_costs_test.sh DRAW_COSTS_MODULE VEXMONT REFERENCE_PLAYER
set -euo pipefail
module=$1 program=$2 reference=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$reference" --write-scenes . > /dev/null)

# The sanitized build's runtime is loaded after the module: allowed here.
env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 \
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
  DRAW_COSTS_OUT="$work/table" DRAW_COSTS_SKIP=3 LD_PRELOAD="$module" \
  "$program" -C "$work" --preview small.3ds --headless --fixed-step --frames 12 --mode 320x240 > /dev/null

cat "$work/table"
fail() { echo "draw_costs_test: $*" >&2; exit 1; }
head -1 "$work/table" | grep -Eq '^(8|9) frames; per frame:$' || fail "the frames counted are not the run's less the skipped ones"
awk '$1 == "elements" && $(NF - 1) > 0 {found = 1} END {exit !found}' "$work/table" ||
  fail "no draw of the box with fragments"
grep -q '^clear ' "$work/table" || fail "no clear"
awk '/^all measured calls/ && $NF > 0 {found = 1} END {exit !found}' "$work/table" || fail "no total"
