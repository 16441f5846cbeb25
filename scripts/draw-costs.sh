#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Each draw's share of a stretch of the sample show: the program runs
# headless with the draw profiler preloaded (tests/scene/draw_costs.cpp),
# llvmpipe rasterizing in the calling thread, and prints a row per kind of
# draw (calls, fragments and milliseconds per frame), most expensive first.
# The default stretch is the hall, the show's most expensive layout;
# SHOW=DIR profiles another show instead.
#
#   [SHOW=DIR] scripts/draw-costs.sh [BUILD_DIR [START [FRAMES [SIZE]]]]
#
# BUILD_DIR is an optimised build with the tests (see README, "Benchmarks");
# PROGRAM=path profiles another build of the program.
# The figures are single-threaded and include a GL finish around every
# call, so they add up to a little less than the CPU time per frame that
# --stats reports with the rasterizer threads; use them for shares.
set -euo pipefail
build=${1:-build/bench}
start=${2:-600}
frames=${3:-300}
size=${4:-1024x768}
program=$(realpath "${PROGRAM:-$build/vexmont}")
module=$(realpath "$build/tests/scene/libdraw_costs.so")
demogen=$(realpath "$build/tools/demogen/demogen")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
show=${SHOW:-}
if [ -z "$show" ]; then
  show="$work/demo"
  "$demogen" "$show" > /dev/null
fi
SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 DRAW_COSTS_OUT="$work/table" DRAW_COSTS_SKIP=10 LD_PRELOAD="$module" \
  "$program" -C "$show" --headless --fixed-step --mode "$size" --start "$start" --frames "$((frames + 10))" \
  > /dev/null
cat "$work/table"
