#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Rewrites the seed corpora under tests/fuzz/corpus/KIND/ from the project's
# own generators: the test fixtures (write_seeds) and the sample show
# (demogen). Seeds are small valid files; what fuzz.sh adds to the corpus
# stays. Usage: scripts/fuzz-seeds.sh [TEST-BUILD]   (default build/test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
corpus=$root/tests/fuzz/corpus

cmake --build "$build" --target write_seeds demogen >/dev/null
"$build/tests/fuzz/write_seeds" "$corpus"

show=$(mktemp -d)
trap 'rm -rf "$show"' EXIT
"$build/tools/demogen/demogen" "$show" >/dev/null

# copy KIND FILE...: each file as sample-NAME in the kind's corpus.
copy() {
  local kind=$1
  shift
  mkdir -p "$corpus/$kind"
  for f in "$@"; do cp "$f" "$corpus/$kind/sample-$(basename "$f")"; done
}
copy timeline "$show/timeline.mx"
copy layout "$show"/layouts/*.txt
copy scene_script "$show"/scripts/*.txt
copy texinfo "$show"/fx/*.tex "$show"/scenes/stage.TEX "$show"/scenes/room.TEX
copy frame_list "$show/DATA/FIRE.ANI"
copy script_reader "$show/layouts/screen.txt" "$show/fx/glow.tex" "$show/DATA/FIRE.ANI" "$show/scripts/island.txt"
copy png "$show/DATA/KNOT.PNG" "$show/DATA/SPARK.PNG" "$show/DATA/black2.png"
copy gif "$show/DATA/GRID.GIF" "$show/DATA/LEAF.GIF"
copy jpeg "$show/DATA/BLOB.JPG"
copy reader3ds "$show/scenes/stage.3ds" "$show/scenes/room.3ds"
for kind in "$corpus"/*/; do
  printf '%-16s %3d files\n' "$(basename "$kind")" "$(find "$kind" -type f | wc -l)"
done
