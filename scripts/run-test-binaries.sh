#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every test binary of a build run whole, in shuffled order, once: CTest
# runs each case in a process of its own, which hides a case that leaves
# process-wide state behind for the next one. The seed is printed so that a
# failing order can be replayed with --gtest_random_seed.
# Usage: run-test-binaries.sh BUILD_DIR [SEED]
set -uo pipefail
build=$(realpath "$1")
seed=${2:-$(( (RANDOM % 9999) + 1 ))}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GL drivers' own allocations show up as leaks from unloaded modules; the
# allocation tracker's report covers the program's own memory.
export ASAN_OPTIONS=detect_leaks=0
failed=0
count=0
while IFS= read -r binary; do
  work=$(mktemp -d)
  count=$((count + 1))
  if ! (cd "$work" && "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$work/out.txt" 2>&1); then
    echo "FAILED whole and shuffled (seed $seed): ${binary#$build/}"
    grep -E '^\[  FAILED  \]|Failure' "$work/out.txt" | head -20
    failed=1
  fi
  rm -rf "$work"
done < <(find "$build/tests" -maxdepth 2 -type f -executable -name 'test_*' | sort)
if [ $failed -ne 0 ]; then exit 1; fi
echo "all $count test binaries pass whole and shuffled (seed $seed)"
