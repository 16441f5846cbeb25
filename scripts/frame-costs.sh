#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The frame's fixed costs, measured side by side: a 12-face and an
# 8,192-face scene in the program's scene preview and in the minimal lib3ds
# reference player (tests/scene/reference_player.cpp), runs interleaved, at
# 640x480 and 1024x768; then the sample show's hall (frames 600-900), the
# sample show's start-up, and the fill floor: the CPU time a fragment costs
# in one textured quad over the whole frame (reference_player --fill), with
# the hall's and the island's CPU time per frame at 1024x768 over what
# their fragments (counted by the draw profiler, scripts/draw-costs.sh)
# would cost at that floor. Every figure is the median of REPEATS runs; CPU
# time per frame counts every thread of the process (on llvmpipe the
# rasterizer threads do most of the work), so it is the steadier figure on a
# shared machine.
#
#   scripts/frame-costs.sh [BUILD_DIR [REPEATS [FRAMES]]]
#
# BUILD_DIR is an optimised build with the tests (see README, "Benchmarks");
# PROGRAM=path overrides the program measured, to compare two builds.
set -euo pipefail
build=${1:-build/bench}
repeats=${2:-5}
frames=${3:-300}
program=$(realpath "${PROGRAM:-$build/vexmont}")
reference=$(realpath "$build/tests/scene/reference_player")
demogen=$(realpath "$build/tools/demogen/demogen")
export SDL_VIDEODRIVER=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$reference" --write-scenes .)
demo="$work/demo"
"$demogen" "$demo" > /dev/null

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The program's statistics row for ROW: "median-wall cpu-per-frame".
stats_row() { awk -v row="$1" '$1 == row {print $3, $NF}'; }

printf '%-10s %-6s %12s %12s %12s %12s %7s\n' size scene "ref cpu" "vx cpu" "ref wall" "vx wall" "cpu x"
for size in 640x480 1024x768; do
  width=${size%x*}
  height=${size#*x}
  for scene in small large; do
    : > "$work/ref" && : > "$work/vx"
    for _ in $(seq "$repeats"); do
      # From the scratch folder: the driver writes its log where it runs.
      (cd "$work" && "$reference" "$scene.3ds" "$width" "$height" "$frames") | awk '{print $6, $2}' >> "$work/ref"
      "$program" -C "$work" --preview "$scene.3ds" --headless --fixed-step --frames "$frames" --mode "$size" \
        --stats | stats_row "$scene.3ds" >> "$work/vx"
    done
    ref_wall=$(cut -d' ' -f1 "$work/ref" | median)
    ref_cpu=$(cut -d' ' -f2 "$work/ref" | median)
    vx_wall=$(cut -d' ' -f1 "$work/vx" | median)
    vx_cpu=$(cut -d' ' -f2 "$work/vx" | median)
    printf '%-10s %-6s %9.2f ms %9.2f ms %9.2f ms %9.2f ms %6.2fx\n' "$size" "$scene" "$ref_cpu" "$vx_cpu" \
      "$ref_wall" "$vx_wall" "$(awk -v a="$vx_cpu" -v b="$ref_cpu" 'BEGIN {print a / b}')"
  done
done

echo
echo "sample show, hall (frames 600-900), median of $repeats runs:"
for size in 640x480 1024x768; do
  : > "$work/hall"
  for _ in $(seq "$repeats"); do
    "$program" -C "$demo" --headless --fixed-step --mode "$size" --start 600 --frames 300 --stats |
      stats_row layouts/hall.txt >> "$work/hall"
  done
  printf '  %-9s cpu/frame %6.2f ms   wall median %6.2f ms\n' "$size" "$(cut -d' ' -f2 "$work/hall" | median)" \
    "$(cut -d' ' -f1 "$work/hall" | median)"
done

: > "$work/start"
for _ in $(seq "$repeats"); do
  "$program" -C "$demo" --headless --mode 1024x768 --frames 1 --stats | awk '/^Start-up/ {print $2}' >> "$work/start"
done
printf '  start-up to the first frame (1024x768): %.3f s\n' "$(median < "$work/start")"

echo
echo "fill floor at 1024x768, median of $repeats runs:"
: > "$work/floor"
for _ in $(seq "$repeats"); do
  (cd "$work" && "$reference" --fill 1024 768 "$frames") | awk '{print $NF}' >> "$work/floor"
done
floor=$(median < "$work/floor")
printf '  one textured quad over the frame: %.2f ns a fragment\n' "$floor"
scripts=$(dirname "$0")
for stretch in "hall 600" "island 1200"; do
  read -r name first <<< "$stretch"
  : > "$work/cpu"
  for _ in $(seq "$repeats"); do
    "$program" -C "$demo" --headless --fixed-step --mode 1024x768 --start "$first" --frames "$frames" --stats |
      stats_row "layouts/$name.txt" | cut -d' ' -f2 >> "$work/cpu"
  done
  cpu=$(median < "$work/cpu")
  # The profiler's rows: kind ... fragments ms; the last row is the total.
  fragments=$(SHOW="$demo" "$scripts/draw-costs.sh" "$build" "$first" "$frames" 1024x768 |
    awk 'NR > 2 && !/^all measured/ {sum += $(NF - 1)} END {print sum}')
  printf '  %-7s cpu/frame %6.2f ms for %9.0f fragments: %.2fx the floor\n' "$name" "$cpu" "$fragments" \
    "$(awk -v c="$cpu" -v f="$fragments" -v n="$floor" 'BEGIN {print c / (f * n / 1e6)}')"
done
