#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The music player under ThreadSanitizer: the null output's mixing thread
# and the main thread reading levels at the same time. ThreadSanitizer
# cannot share a build with AddressSanitizer, so this has a build of its
# own (build/tsan, or the folder given). Only the test program and what it
# links (the sound layer, the diagnostic floor, the platform layer) are
# built; CTest runs the tests labelled "tsan", with the sanitizer options
# the test carries (no such test at all is a failure too).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/tsan}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXMONT_TESTS=ON -DVEXMONT_TSAN=ON >/dev/null
cmake --build "$build" --target tsan_music_test -- -j2 >/dev/null
cd "$build" && ctest -L tsan --no-tests=error --output-on-failure
