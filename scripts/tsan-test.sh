#!/usr/bin/env bash
# The music player under ThreadSanitizer: the null output's mixing thread
# and the main thread reading levels at the same time. ThreadSanitizer
# cannot share a build with AddressSanitizer, so this has a build of its
# own (build/tsan, or the folder given) holding only the sound layer, the
# diagnostic floor, the platform layer and the test program.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/tsan}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXMONT_TESTS=ON -DVEXMONT_TSAN=ON >/dev/null
cmake --build "$build" --target tsan_music_test -- -j2 >/dev/null
# halt_on_error: the first report ends the run with a failing status.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$build/tests/audio/tsan_music_test"
