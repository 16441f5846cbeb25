#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) and
# runs each for SECONDS (default 60), one after the other, on its corpus in
# tests/fuzz/corpus/KIND/. New inputs that add coverage are merged into that
# corpus; findings (crashes, broken promises, leaks) are written to
# build/fuzz/findings/KIND/ and stop that target's run. At the end a table:
# target, executions, executions per second, corpus files, findings.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   TARGET is a kind: script_reader timeline layout scene_script texinfo
#   frame_list character_model bmp gif jpeg png reader3ds xm (default: all).
# A finding, once fixed, goes to tests/fuzz/regressions/KIND/ so that the
# replay tests of make test read it on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
all=(script_reader timeline layout scene_script texinfo frame_list character_model bmp gif jpeg png reader3ds xm)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

"$root/scripts/install-deps.sh" --fuzz
build=$root/build/fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVEXMONT_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# Every input is written to a file the readers open, so the targets run in a
# scratch folder in memory when there is one.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=${TMPDIR:-/tmp}

results=()
for kind in "${targets[@]}"; do
  corpus=$root/tests/fuzz/corpus/$kind
  work=$(mktemp -d "$scratch_root/vexmont-fuzz-$kind.XXXXXX")
  logs=$build/logs
  findings=$build/findings/$kind
  mkdir -p "$corpus" "$logs" "$findings"
  dict=()
  [ -f "$root/tests/fuzz/dictionaries/$kind.dict" ] && dict=(-dict="$root/tests/fuzz/dictionaries/$kind.dict")
  new=$work/new-corpus
  rm -rf "$new" && mkdir -p "$new"
  log=$logs/$kind.log
  echo "fuzzing $kind for ${seconds}s (log: $log)"
  # Standard output carries the program's own fatal messages: muted.
  # A finding ends the run with status 1.
  status=0
  (cd "$work" && SDL_VIDEODRIVER=offscreen "$build/tests/fuzz/fuzz_$kind" -max_total_time="$seconds" \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" -max_len=65536 -rss_limit_mb=4096 \
    "${dict[@]}" "$new" "$corpus" >"$log" 2>&1) || status=$?
  # Fold what the run found into the corpus, keeping only inputs that add
  # coverage to what is there.
  (cd "$work" && SDL_VIDEODRIVER=offscreen "$build/tests/fuzz/fuzz_$kind" -merge=1 -close_fd_mask=1 \
    "$corpus" "$new" >"$logs/$kind-merge.log" 2>&1) || true
  rm -rf "$work"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)
  speed=$(( runs / (seconds > 0 ? seconds : 1) ))
  files=$(find "$corpus" -type f | wc -l)
  found=$(find "$findings" -type f | wc -l)
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found="error"
  results+=("$(printf '%-16s %12s %10s %8s %9s' "$kind" "$runs" "$speed" "$files" "$found")")
done

printf '\n%-16s %12s %10s %8s %9s\n' target executions exec/s corpus findings
printf '%s\n' "${results[@]}"
